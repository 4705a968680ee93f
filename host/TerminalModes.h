// What SDL changes on the terminal the program runs on, saved before SDL
// starts, for an end that cannot wait for SDL_Quit to give it back: a Linux
// console's (VT's) graphics mode, keyboard mode and VT, and the modes and
// screen ncurses sets under caca. The screen's content only SDL could give
// back.
#pragma once

#include <string>

// Call before SDL starts. Saves nothing where standard input and the
// controlling terminal are no terminals.
void saveTerminalModes();

// Where caca draws on the terminal of standard output, after SDL_Init: the
// sequences that undo what ncurses sent there (TerminalDescription.h).
void keepTerminalUndo(const std::string& sequences);

// Async-signal-safe. Sends the kept undo without waiting (discarding a full
// terminal's unread output for it), puts a VT back in text mode with the
// keyboard mode and VT switching it had and on the VT the program started
// on, and gives a terminal its saved modes if the program is in its
// foreground.
void restoreTerminalModes();
