// What SDL changes on the terminal the program runs on, saved before SDL
// starts, for an end that cannot wait for SDL_Quit to give it back.
//
// On a Linux console (a virtual terminal, VT) SDL's framebuffer and KMS/DRM
// drivers put the VT into graphics mode (the text console stops drawing),
// take its keyboard (raw or silenced key codes, no line editing), and classic
// SDL started as root moves to a free VT of its own and takes over VT
// switching. Under caca, ncurses puts the terminal into raw mode without
// echo. Left that way the user has a console that shows nothing and reads no
// typed command, or a shell that echoes nothing. SDL_Quit gives it all back;
// when the process has to end without it, restoreTerminalModes puts back what
// was saved, with calls that are safe in a signal handler. The screen's
// content and ncurses' alternate screen stay as SDL left them: only a
// program that knows the terminal's escape sequences could undo those.
#pragma once

// Call in main before SDL starts. Saves nothing where standard input and the
// controlling terminal are no terminals.
void saveTerminalModes();

// Async-signal-safe. Puts the VT back in text mode with the keyboard mode and
// VT switching it had, returns to the VT the program started on, and gives a
// terminal its saved modes if the program is in its foreground.
void restoreTerminalModes();
