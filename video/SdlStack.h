// Which SDL 1.2 the program runs on, and the settings it hands SDL before
// the calls that read them.
//
// Two libraries answer to SDL 1.2. The classic one (1.2.15) draws through
// its own drivers: x11, fbcon on a framebuffer console. sdl12-compat
// (1.2.50 and later) implements the same interface on top of SDL 2, which
// has drivers and renderers of its own (x11, wayland, kmsdrm on a console;
// opengl, opengles2, software) and reads its settings, hints, from the
// environment. The program makes the same SDL 1.2 calls on both; where the
// two behave differently, what it sets here makes them show the same.
//
// A setting the user has put in the environment always wins: the program
// only fills in what is unset.
#pragma once

// True when SDL 1.2 is sdl12-compat on SDL 2 (it reports 1.2.50 or later).
bool sdlIsCompatibilityLayer();

// Puts NAME=VALUE into the environment unless NAME is set there already,
// even to an empty value.
void setSdlHintUnlessSet(const char* name, const char* value);

// Before SDL_Init: settings that choose how SDL starts.
void settleSdlBeforeInit();

// After SDL_Init, before SDL_SetVideoMode: settings for the video driver SDL
// chose (SDL_VideoDriverName's name, "x11", "fbcon", "kmsdrm", ...).
void settleSdlBeforeVideoMode(const char* videoDriver);
