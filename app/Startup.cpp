#include "app/Startup.h"

#include <SDL.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <iostream>

#include "app/RomLoader.h"
#include "machine/Memory.h"
#include "host/NameText.h"

namespace {

void reportCut(const RomLoad& load) {
    if (!load.truncated) return;
    std::cerr << "ROM is longer than " << romCapacityBytes << " bytes; only the first " << romCapacityBytes
              << " were loaded" << std::endl;
}

// "bad file" stays the whole first line, as launchers and scripts read it; the
// system's reason follows on a line of its own, and stays one line whatever
// the path holds.
void reportBadFile(const std::string& romPath, const RomLoad& load) {
    const char* reason = load.refusal == RomRefusal::empty ? "the file is empty" : std::strerror(load.systemError);
    std::cerr << "bad file" << std::endl;
    std::cerr << nameText(romPath) << ": " << reason << std::endl;
}

bool loadRomFile(const std::string& romPath, Memory& memory) {
    const RomLoad load = loadRom(romPath, memory);
    reportCut(load);
    if (load.refusal == RomRefusal::none) return true;
    reportBadFile(romPath, load);
    return false;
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
        // An image runs whatever it holds: its caller chose the bytes.
        reportCut(copyRom(parts.romImage, memory));
    }

    // Only after reset, which leaves every input code unmapped.
    if (parts.romPath) {
        cpu.loadKeyMapping(*parts.romPath);
    } else if (parts.keyMap) {
        std::copy(parts.keyMap->begin(), parts.keyMap->end(), cpu.keyMap);
    }
    return true;
}
