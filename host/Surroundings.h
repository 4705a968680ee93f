// What the program does to the process and the environment it was started in
// before SDL starts, and the one check after SDL_Init. A setting the user made
// in the environment always wins: the program fills in only what is unset.
#pragma once

#include <string>

#include "host/VideoDriverPolicy.h"

// What the check after SDL_Init needs from before it.
struct SdlSurroundings {
    VideoDriverSurroundings videoDriver;  // read before the program set anything
    bool compatibilityLayer;              // sdl12-compat on SDL 2
};

// True when SDL 1.2 is sdl12-compat on SDL 2.
bool sdlIsCompatibilityLayer();

// Every step, in this order: open missing standard streams (before anything
// opens a file), save the terminal's modes (before a stop can need them),
// catch the stop signals (before SDL installs its own), whole lines on
// standard error, the joystick device list, then settleSdlBeforeInit. Call
// once, first thing in the program's run.
SdlSurroundings settleSurroundingsBeforeSdl();

// The SDL steps alone, for whoever starts SDL without owning the process (a
// test, a benchmark): libcaca's output where caca cannot draw, then the hints
// before SDL_Init.
SdlSurroundings settleSdlBeforeInit();

// After SDL_Init, before SDL_SetVideoMode, with SDL_VideoDriverName's name:
// why the driver is refused, as the text after "SDL_Init failed: ", or empty
// once the hints for that driver are set (and, where caca draws on the
// terminal, its undo kept for a bounded end).
std::string settleSdlAfterInit(const char* videoDriver, const SdlSurroundings& surroundings);
