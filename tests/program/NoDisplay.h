// A machine where the program can reach no display at all: no X server, no
// Wayland compositor, no framebuffer (classic SDL reads SDL_FBDEV for its
// device), nothing that the user named, and the terminal type given (null:
// TERM unset) for caca.
#pragma once

#include <unistd.h>

#include <optional>
#include <string>
#include <vector>

#include "../ScopedEnvironment.h"
#include "TiedChild.h"

// A console's DRM device cannot be hidden from SDL 2 that way, which would
// draw there: a machine with one skips the cases that need no display.
inline bool consoleDisplayReachable() {
    return ::access("/dev/dri", F_OK) == 0;
}

// The settings, for a program's own environment.
inline std::vector<EnvironmentSetting> noDisplaySettings(const char* terminalType) {
    std::vector<EnvironmentSetting> settings;
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "XDG_RUNTIME_DIR", "CACA_DRIVER", "TERMINFO", "TERMINFO_DIRS"}) {
        settings.push_back({name, std::nullopt});
    }
    settings.push_back({"SDL_FBDEV", "/nonexistent/fb0"});
    settings.push_back({"TERM", terminalType != nullptr ? std::optional<std::string>(terminalType) : std::nullopt});
    return settings;
}

// The same settings, for this process and the programs it starts.
inline void hideEveryDisplay(ScopedEnvironment& environment, const char* terminalType) {
    for (const auto& [name, value] : noDisplaySettings(terminalType)) {
        if (value) environment.set(name.c_str(), value->c_str());
        else environment.clear(name.c_str());
    }
}
