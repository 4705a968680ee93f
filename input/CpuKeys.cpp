// The one key the machine sees as held. Keyboard key symbols and joystick
// button numbers share the 18-entry key map; a release of anything (-1)
// leaves no key held, and the latest press replaces whatever was held.
#include <cstdio>
#include <cstring>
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

namespace {

// Every skipped line is counted, but only the first few are named: a file of
// nothing but bad lines costs a few lines on standard error, not one per line.
class SkippedLines {
public:
    explicit SkippedLines(const std::string& path) : path(path) {}

    void skip(long lineNumber, long inputCode) {
        if (++count > keyMappingWarningLimit) return;
        std::cerr << path << ", line " << lineNumber << ": input code " << inputCode
                  << " is outside 0-17, line skipped" << std::endl;
    }

    void reportTheRest() const {
        if (count <= keyMappingWarningLimit) return;
        std::cerr << path << ": " << count - keyMappingWarningLimit
                  << " more lines with input codes outside 0-17 skipped" << std::endl;
    }

private:
    const std::string& path;
    long count = 0;
};

}  // namespace

void Cpu::loadKeyMapping(std::string romPath) {
    romPath = keyMappingPathFor(romPath);
    if (!isReadableKeyMappingFile(romPath)) return;
    std::FILE* file = std::fopen(romPath.c_str(), "rb");
    if (file == nullptr) return;

    std::string line;
    long lineNumber = 0;
    std::size_t bytesLeft = keyMappingFileLimitBytes;
    int readError = 0;
    SkippedLines skipped(romPath);
    // Testing before each read applies a last line without LF, and turns the
    // final LF of a file into one empty, ignored read.
    while (!std::feof(file)) {
        const LineEnd end = readKeyMappingLine(file, line, bytesLeft, readError);
        ++lineNumber;
        if (end == LineEnd::Cut) {
            std::cerr << romPath << ": only the first " << keyMappingFileLimitBytes << " bytes were read" << std::endl;
            break;
        }
        if (end == LineEnd::Failed) {
            std::cerr << romPath << ": " << std::strerror(readError) << "; the rest of the file was not read"
                      << std::endl;
            break;
        }
        const std::optional<KeyAssignment> assignment = parseKeyMappingLine(line);
        if (!assignment) continue;
        if (assignment->inputCode < 0 || assignment->inputCode >= inputCodeCount) {
            skipped.skip(lineNumber, assignment->inputCode);
            continue;
        }
        keyMap[assignment->inputCode] = static_cast<std::uint8_t>(assignment->keyValue);
    }
    skipped.reportTheRest();
    std::fclose(file);
}
