// What the program does to its process and environment before SDL starts,
// and the one check after SDL_Init. A setting the user made in the
// environment always wins: the program fills in only what is unset.
#pragma once

#include <string>

#include "host/VideoDriverPolicy.h"

// What the check after SDL_Init needs from before it.
struct SdlSurroundings {
    VideoDriverSurroundings videoDriver;  // read before the program set anything
    bool compatibilityLayer;              // sdl12-compat on SDL 2
};

// True when SDL 1.2 is sdl12-compat on SDL 2, as SDL_Linked_Version says,
// before SDL_Init too. settleSdlBeforeInit asks once and hands the answer on.
bool sdlIsCompatibilityLayer();

// Once, first thing: opens missing standard streams (before any file is
// opened), saves the terminal's modes (before a stop can need them),
// catches the stop signals (before SDL installs its own), writes standard
// error in whole lines, checks the joystick devices, then
// settleSdlBeforeInit.
SdlSurroundings settleSurroundingsBeforeSdl();

// The SDL steps alone, for whoever starts SDL without owning the process (a
// test, a benchmark): libcaca's output, then the hints before SDL_Init.
SdlSurroundings settleSdlBeforeInit();

// After SDL_Init, with SDL_VideoDriverName's name: why the driver is
// refused, as the text after "SDL_Init failed: ", or empty once the hints
// for it are set (and, where caca draws on the terminal, its undo kept).
std::string settleSdlAfterInit(const char* videoDriver, const SdlSurroundings& surroundings);
