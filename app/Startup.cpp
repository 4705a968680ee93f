#include "app/Startup.h"

#include <SDL.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <iostream>

#include "app/RomLoader.h"
#include "machine/Memory.h"
#include "host/NameText.h"

namespace {

RomLoad copyRomReportingCut(std::FILE* rom, Memory& memory) {
    const RomLoad load = copyRom(rom, memory);
    if (load.truncated) {
        std::cerr << "ROM is longer than " << romCapacityBytes << " bytes; only the first " << romCapacityBytes
                  << " were loaded" << std::endl;
    }
    return load;
}

// "bad file" stays the whole first line, as launchers and scripts read it; the
// system's reason follows on a line of its own, and stays one line whatever
// the path holds.
void reportBadFile(const std::string& romPath, const char* reason) {
    std::cerr << "bad file" << std::endl;
    std::cerr << nameText(romPath) << ": " << reason << std::endl;
}

void reportBadFile(const std::string& romPath, int reason) {
    reportBadFile(romPath, std::strerror(reason));
}

bool loadRomFile(const std::string& romPath, Memory& memory) {
    std::FILE* rom = openRom(romPath);
    if (rom == nullptr) {
        reportBadFile(romPath, errno);
        return false;
    }
    const RomLoad load = copyRomReportingCut(rom, memory);
    std::fclose(rom);
    if (load.readError != 0) {
        reportBadFile(romPath, load.readError);
        return false;
    }
    // Memory behind the fonts holds zeros, and 0000 is an unknown
    // instruction: an empty ROM would only report it, once per instruction.
    if (load.bytesLoaded == 0) {
        reportBadFile(romPath, "the file is empty");
        return false;
    }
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
