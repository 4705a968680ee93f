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

#include <string_view>
#include <vector>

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

// One setting handed to SDL through the environment.
struct SdlHint {
    const char* name;
    const char* value;
};

// How the picture reaches an X server. sdl12-compat shows every flip through
// an SDL 2 renderer, and SDL 2 picks OpenGL where it can. Without a GPU that
// is mesa's software rasterizer, which takes several times the CPU of the
// rest of the program and about 85 MB; with a GPU it still loads the GPU's
// driver. SDL 2's software renderer, drawing into the X11 window's own
// shared-memory image, shows the same pixels, waits for the display no more
// than OpenGL does (neither waits), and puts the image to the server as
// classic SDL does. So on sdl12-compat under X11: SDL_RENDER_DRIVER=software,
// and SDL_FRAMEBUFFER_ACCELERATION=0, without which SDL 2 would back that
// software renderer's window with OpenGL after all. Classic SDL reads
// neither. Other drivers get nothing here: SDL 2's wayland has no window
// image of its own to draw into, and the console's kmsdrm is another case.
std::vector<SdlHint> x11PresentationHints(bool compatibilityLayer, std::string_view videoDriver);
