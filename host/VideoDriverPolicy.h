// Which of SDL's video drivers the program accepts when the user has not
// named one in SDL_VIDEODRIVER.
//
// Without SDL_VIDEODRIVER, SDL starts the first driver that can start: x11
// under X; on a console fbcon (classic SDL 1.2) or kmsdrm (SDL 2, under
// sdl12-compat). Where there is neither, what comes next shows nobody
// anything:
//   - classic SDL's caca draws the window as coloured letters on standard
//     output, through libcaca and ncurses. Into a file or pipe that pours
//     escape codes without end (about 1 MB in 5 s); with TERM unset, or
//     naming a type the system has no description of, ncurses ends the
//     process from inside SDL_Init with a message of its own; from a
//     background job on its terminal, ncurses' first change of the
//     terminal's mode stops the process (SIGTTOU), again after every
//     SIGCONT, so that not even SIGTERM ends it.
//   - SDL 2's offscreen driver draws into memory, so the program runs where
//     nobody sees it, with no way to quit but a signal.
// So, unless the user named the driver:
//   - before SDL_Init, where caca cannot draw on a terminal (standard output
//     is none, the process is not in the foreground of that terminal, or
//     TERM is unset, empty or undescribed), libcaca gets its null output
//     (CACA_DRIVER=null, unless the user set CACA_DRIVER to a driver): starting
//     caca then writes nothing and ends nothing;
//   - after SDL_Init, a driver that shows nothing (offscreen, dummy, or caca
//     on that null output) is refused: the start fails as a failed SDL_Init
//     does, with one line "SDL_Init failed: No display: ..." (status 1).
//     Where DISPLAY is set, SDL passed over x11 because it could not open
//     that X display, and the line says so.
// A named driver is used: SDL_VIDEODRIVER=dummy runs without a picture, as
// the tests do, and SDL_VIDEODRIVER=caca draws into standard output whatever
// it is. Only a TERM that ncurses cannot start on refuses even a named caca.
// A user who set CACA_DRIVER to a driver has chosen libcaca's output: caca is
// left alone then. An empty CACA_DRIVER is unset to libcaca ("choose for
// me"), and to the program.
#pragma once

#include <string>

// What the choice depends on, read from the process before SDL starts.
struct VideoDriverSurroundings {
    std::string namedDrivers;         // SDL_VIDEODRIVER (names separated by ','), empty when unset
    bool outputIsTerminal;            // standard output is a terminal
    bool outputInForeground;          // and this process is not a background job there
    std::string terminalType;         // TERM, empty when unset
    bool terminalTypeDescribed;       // the system has a terminal description of it
    bool cacaOutputChosen;            // the user set CACA_DRIVER, to something
    std::string xDisplay;             // DISPLAY, empty when unset
};

// True when SDL_VIDEODRIVER names the driver (SDL compares names without
// regard to case).
bool namesVideoDriver(const std::string& namedDrivers, const std::string& driver);

// True when libcaca is to get its null output before SDL starts.
bool terminalDriverDrawsNothing(const VideoDriverSurroundings& surroundings);

// Why the driver SDL chose (SDL_VideoDriverName) is refused, as the text
// after "SDL_Init failed: ", or empty when the program runs on it.
std::string refusalOfVideoDriver(const std::string& driver, const VideoDriverSurroundings& surroundings);

// Reads the surroundings and sets CACA_DRIVER where the terminal driver is
// to draw nothing. Call before SDL_Init and before any other setting that
// the program hands SDL, so only the user's own SDL_VIDEODRIVER counts.
VideoDriverSurroundings settleVideoDriverBeforeInit();
