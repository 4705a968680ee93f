// Which of SDL's video drivers the program accepts when the user has not
// named one in SDL_VIDEODRIVER. Where SDL finds neither X nor a console, it
// falls back on a driver that shows nobody anything: classic SDL's caca
// (letters on standard output, through ncurses, which ends or stops the
// process on a bad TERM or from a background job) or SDL 2's offscreen.
// Such a driver is refused unless named, and libcaca gets its null output
// (CACA_DRIVER=null) where caca cannot draw on a terminal, so that starting
// it writes and ends nothing. velmora(6) ENVIRONMENT has the rules.
#pragma once

#include <string>

// What the choice depends on, read from the process before SDL starts.
struct VideoDriverSurroundings {
    std::string namedDrivers;         // SDL_VIDEODRIVER (names separated by ','), empty when unset
    bool outputIsTerminal;            // standard output is a terminal
    bool outputInForeground;          // and this process is not a background job there
    std::string terminalType;         // TERM, empty when unset
    bool terminalTypeDescribed;       // ncurses can set it up (TerminalDescription.h)
    bool cacaOutputChosen;            // the user set CACA_DRIVER, to something
    std::string xDisplay;             // DISPLAY, empty when unset
    // WAYLAND_DISPLAY names the only display, and this SDL is classic SDL 1.2.
    bool onlyWaylandWithoutDriver = false;
    std::string terminalUndo = {};    // what gives a terminal of TERM back from caca
};

// True when SDL_VIDEODRIVER names the driver (SDL compares names without
// regard to case).
bool namesVideoDriver(const std::string& namedDrivers, const std::string& driver);

// True when libcaca is to get its null output before SDL starts.
bool terminalDriverDrawsNothing(const VideoDriverSurroundings& surroundings);

// Why the driver SDL chose (SDL_VideoDriverName) is refused, as the text
// after "SDL_Init failed: " ("No display: ..."), or empty when the program
// runs on it. Refused: offscreen and dummy unless named; caca where it is to
// draw nothing.
std::string refusalOfVideoDriver(const std::string& driver, const VideoDriverSurroundings& surroundings);

// Reads the surroundings, unsets an empty SDL_VIDEODRIVER, and sets
// CACA_DRIVER where the terminal driver is to draw nothing. compatibilityLayer
// says which SDL 1.2 runs: true for sdl12-compat on SDL 2, which draws on
// Wayland and starts no ncurses. ncurses is asked about TERM only where caca
// may start it: on classic SDL, with SDL_VIDEODRIVER unset or naming caca, and
// CACA_DRIVER unset. Call before SDL_Init and before any other setting the
// program makes, so only the user's own variables count.
VideoDriverSurroundings settleVideoDriverBeforeInit(bool compatibilityLayer);
