#include "app/Driver.h"

#include <SDL.h>

#include "app/EventDispatch.h"
#include "app/Pacer.h"
#include "app/RomLoader.h"
#include "app/Startup.h"
#include "host/StopSignals.h"
#include "host/Surroundings.h"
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

// A stop signal ends the program at the next start-up step or instruction.
bool stopRequested() {
    return stopSignalReceived() != 0;
}

int quitForStop() {
    return quit(128 + stopSignalReceived());  // the shell's convention
}

// A start-up that failed ends with 1, unless a stop came meanwhile: a stop
// that interrupted the report of the failure (standard error full) is still
// a stop.
int quitAfterFailedStart() {
    return stopRequested() ? quitForStop() : quit(1);
}

}  // namespace

int runVelmora(int argc, char** argv) {
    const SdlSurroundings surroundings = settleSurroundingsBeforeSdl();
    // These live until the process ends.
    Memory memory(memorySizeBytes);
    Cpu cpu;
    Display display(frameWidth, frameHeight, windowCellScale, surroundings);
    if (!display.isOpen()) return quitAfterFailedStart();
    if (stopRequested()) return quitForStop();
    StartupParts parts;
    parts.display = &display;
    parts.romPath = romPathFromArguments(argc, argv);
    if (!startMachine(memory, cpu, parts)) return quitAfterFailedStart();
    if (stopRequested()) return quitForStop();

    Pacer pacer(sdlTicks, sdlDelay);
    for (;;) {
        pacer.beforeStep();
        cpu.step();
        if (drainEvents(cpu)) return quit(0);
        if (stopRequested()) return quitForStop();
    }
}
