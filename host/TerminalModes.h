// What SDL changes on the terminal the program runs on, saved before SDL
// starts, for an end that cannot wait for SDL_Quit to give it back. On a
// Linux console (VT) SDL's framebuffer and KMS/DRM drivers put it into
// graphics mode and take its keyboard (classic SDL as root also moves to a VT
// of its own); under caca, ncurses puts the terminal into raw mode without
// echo, its alternate screen, mouse reporting and a hidden cursor. The
// screen's content is not given back: only SDL could.
#pragma once

#include <string>

// Call in main before SDL starts. Saves nothing where standard input and the
// controlling terminal are no terminals.
void saveTerminalModes();

// Where caca draws on the terminal of standard output: the sequences that
// undo what ncurses sent there (TerminalDescription's undo), for
// restoreTerminalModes. Call after SDL_Init.
void keepTerminalUndo(const std::string& sequences);

// Async-signal-safe. Sends the kept undo sequences without waiting (a full
// terminal's unread output is discarded for them), puts the VT back in text
// mode with the keyboard mode and VT switching it had, returns to the VT the
// program started on, and gives a terminal its saved modes if the program is
// in its foreground.
void restoreTerminalModes();
