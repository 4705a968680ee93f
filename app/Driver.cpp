#include "app/Driver.h"

#include <SDL.h>

#include "app/EventDispatch.h"
#include "app/Pacer.h"
#include "app/RomLoader.h"
#include "app/Startup.h"
#include "app/StopSignals.h"
#include "machine/Cpu.h"
#include "machine/Memory.h"
#include "video/Display.h"
#include "video/WindowLayout.h"

namespace {

std::uint32_t sdlTicks() { return SDL_GetTicks(); }
void sdlDelay(std::uint32_t ms) { SDL_Delay(ms); }

// SDL_Quit hands a framebuffer console back in text mode, on every way out.
int quit(int status) {
    SDL_Quit();
    return status;
}

}  // namespace

int runVelmora(int argc, char** argv) {
    // These live until the process ends.
    Memory memory(memorySizeBytes);
    Cpu cpu;
    Display display(frameWidth, frameHeight, windowCellScale);
    if (!display.isOpen()) return quit(1);
    catchStopSignals();
    StartupParts parts;
    parts.display = &display;
    parts.romPath = romPathFromArguments(argc, argv);
    if (!startMachine(memory, cpu, parts)) return quit(1);

    Pacer pacer(sdlTicks, sdlDelay);
    for (;;) {
        pacer.beforeStep();
        cpu.step();
        if (drainEvents(cpu)) return quit(0);
        if (const int signalNumber = stopSignalReceived()) return quit(128 + signalNumber);  // the shell's convention
    }
}
