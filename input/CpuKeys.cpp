// The one key the machine sees as held. Keyboard key symbols and joystick
// button numbers share the 18-entry key map; a release of anything (-1)
// leaves no key held, and the latest press replaces whatever was held.
#include <fstream>
#include <iostream>

#include "input/KeyMappingFile.h"
#include "machine/Cpu.h"

// A code outside the map (most keyboard symbols are 18 or more) is a press of
// an unmapped input, and like any unmapped press it leaves no key held.
void Cpu::setKey(const int& inputCode) {
    if (inputCode >= 0 && inputCode < inputCodeCount) {
        currentKey = keyMap[inputCode];
    } else {
        currentKey = NoKey;
    }
}

void Cpu::loadKeyMapping(std::string romPath) {
    const KeyMappingChoice mapping = chooseKeyMappingFile(romPath);
    if (!mapping.readable) return;
    const std::string& mappingPath = mapping.path;
    std::ifstream file(mappingPath, std::ios::binary);
    if (!file.is_open()) return;

    std::string line;
    long lineNumber = 0;
    std::size_t bytesLeft = keyMappingFileLimitBytes;
    // Testing before each read applies a last line without LF, and turns the
    // final LF of a file into one empty, ignored read.
    while (file.good()) {
        const LineEnd end = readKeyMappingLine(file, line, bytesLeft);
        ++lineNumber;
        if (end == LineEnd::Cut) {
            std::cerr << mappingPath << ": only the first " << keyMappingFileLimitBytes << " bytes were read"
                      << std::endl;
            break;
        }
        const std::optional<KeyAssignment> assignment = parseKeyMappingLine(line);
        if (!assignment) continue;
        if (assignment->inputCode < 0 || assignment->inputCode >= inputCodeCount) {
            std::cerr << mappingPath << ", line " << lineNumber << ": input code " << assignment->inputCode
                      << " is outside 0-17, line skipped" << std::endl;
            continue;
        }
        keyMap[assignment->inputCode] = static_cast<std::uint8_t>(assignment->keyValue);
    }
}
