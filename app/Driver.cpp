#include "app/Driver.h"

#include <SDL.h>

#include <cerrno>
#include <cstring>
#include <iostream>

#include "app/EventDispatch.h"
#include "app/Pacer.h"
#include "app/RomLoader.h"
#include "app/StopSignals.h"
#include "machine/Cpu.h"
#include "machine/Memory.h"
#include "video/Display.h"

namespace {

constexpr const char* windowTitle = "Velmora 0.01WIP";
constexpr const char* iconTitle = "Quintrelle";

std::uint32_t sdlTicks() { return SDL_GetTicks(); }
void sdlDelay(std::uint32_t ms) { SDL_Delay(ms); }

// SDL_Quit hands a framebuffer console back in text mode, on every way out.
int quit(int status) {
    SDL_Quit();
    return status;
}

// A stop signal ends the program at the next start-up step or instruction.
bool stopRequested() {
    return stopSignalReceived() != 0;
}

int quitForStop() {
    return quit(128 + stopSignalReceived());  // the shell's convention
}

// "bad file" stays the whole first line, as launchers and scripts read it; the
// system's reason follows on a line of its own.
void reportBadFile(const std::string& romPath, int reason) {
    std::cerr << "bad file" << std::endl;
    std::cerr << romPath << ": " << std::strerror(reason) << std::endl;
}

bool loadRom(const std::string& romPath, Memory& memory) {
    std::FILE* rom = openRom(romPath);
    if (rom == nullptr) {
        reportBadFile(romPath, errno);
        return false;
    }
    const RomLoad load = copyRom(rom, memory);
    std::fclose(rom);
    if (load.readError != 0) {
        reportBadFile(romPath, load.readError);
        return false;
    }
    if (load.truncated) {
        std::cerr << "ROM is longer than " << romCapacityBytes << " bytes; only the first " << romCapacityBytes
                  << " were loaded" << std::endl;
    }
    return true;
}

}  // namespace

int runVelmora(int argc, char** argv) {
    // These live until the process ends.
    Memory memory(0x1000);
    Cpu cpu;
    Display display(frameWidth, frameHeight, 2);
    if (!display.isOpen()) return quit(1);
    if (stopRequested()) return quitForStop();
    SDL_WM_SetCaption(windowTitle, iconTitle);
    cpu.attachMemory(&memory);
    cpu.attachDisplay(&display);
    cpu.reset();

    const std::string romPath = romPathFromArguments(argc, argv);
    if (!loadRom(romPath, memory)) return quit(1);
    if (stopRequested()) return quitForStop();
    cpu.loadKeyMapping(romPath);

    Pacer pacer(sdlTicks, sdlDelay);
    for (;;) {
        pacer.beforeStep();
        cpu.step();
        if (drainEvents(cpu)) return quit(0);
        if (stopRequested()) return quitForStop();
    }
}
