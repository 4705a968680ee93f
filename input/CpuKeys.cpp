// The one key the machine sees as held. Keyboard key symbols and joystick
// button numbers share the 18-entry key map; a release of anything (-1)
// leaves no key held, and the latest press replaces whatever was held.
#include <cstdio>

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
    const OpenedKeyMapping mapping = openKeyMappingFile(romPath);
    if (mapping.file == nullptr) return;
    applyKeyMappingLines(mapping.file, mapping.path, keyMap);
    std::fclose(mapping.file);
}
