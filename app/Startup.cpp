#include "app/Startup.h"

#include <SDL.h>

#include <algorithm>
#include <cstdlib>
#include <iostream>

#include "app/RomLoader.h"
#include "machine/Memory.h"

namespace {

void copyRomReportingCut(std::FILE* rom, Memory& memory) {
    const RomLoad load = copyRom(rom, memory);
    if (load.truncated) {
        std::cerr << "ROM is longer than " << romCapacityBytes << " bytes; only the first " << romCapacityBytes
                  << " were loaded" << std::endl;
    }
}

bool loadRomFile(const std::string& romPath, Memory& memory) {
    std::FILE* rom = openRom(romPath);
    if (rom == nullptr) {
        std::cerr << "bad file" << std::endl;
        return false;
    }
    copyRomReportingCut(rom, memory);
    std::fclose(rom);
    return true;
}

}  // namespace

bool startMachine(Memory& memory, Cpu& cpu, const StartupParts& parts) {
    if (parts.display != nullptr) SDL_WM_SetCaption(windowTitle, iconTitle);
    cpu.attachMemory(&memory);
    cpu.attachDisplay(parts.display);
    cpu.reset();
    if (parts.randomSeed) std::srand(*parts.randomSeed);

    if (parts.romPath) {
        if (!loadRomFile(*parts.romPath, memory)) return false;
    } else if (parts.romImage != nullptr) {
        copyRomReportingCut(parts.romImage, memory);
    }

    // Only after reset, which leaves every input code unmapped.
    if (parts.romPath) {
        cpu.loadKeyMapping(*parts.romPath);
    } else if (parts.keyMap) {
        std::copy(parts.keyMap->begin(), parts.keyMap->end(), cpu.keyMap);
    }
    return true;
}
