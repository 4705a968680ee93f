// A machine where the program can reach no display at all: no X server, no
// Wayland compositor, no framebuffer (classic SDL reads SDL_FBDEV for its
// device), nothing that the user named, and the terminal type given (null:
// TERM unset) for caca.
#pragma once

#include <unistd.h>

#include "../ScopedEnvironment.h"

// A console's DRM device cannot be hidden from SDL 2 that way, which would
// draw there: a machine with one skips the cases that need no display.
inline bool consoleDisplayReachable() {
    return ::access("/dev/dri", F_OK) == 0;
}

inline void hideEveryDisplay(ScopedEnvironment& environment, const char* terminalType) {
    environment.clear("DISPLAY");
    environment.clear("WAYLAND_DISPLAY");
    environment.clear("XDG_RUNTIME_DIR");
    environment.clear("CACA_DRIVER");
    environment.clear("TERMINFO");
    environment.clear("TERMINFO_DIRS");
    environment.set("SDL_FBDEV", "/nonexistent/fb0");
    if (terminalType != nullptr) environment.set("TERM", terminalType);
    else environment.clear("TERM");
}
