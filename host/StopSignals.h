// The signals that ask a process to end (SIGHUP, SIGINT, SIGQUIT, SIGALRM,
// SIGTERM, SIGUSR1, SIGUSR2) end the main loop instead, so SDL_Quit gives a
// framebuffer console back in text mode, and the exit status is 128 + the
// signal's number. Left to their defaults they would kill the process with
// the console in graphics mode; SDL's own handlers only queue a window-close
// request, which the machine ignores. SIGALRM is caught because the two SDL
// 1.2s leave it differently (classic SDL ignores it, sdl12-compat leaves the
// default). One the launcher set to be ignored stays ignored. SIGPIPE and
// SIGXFSZ are ignored, so writes fail instead of killing the machine; crash
// signals are left as SDL leaves them.
//
// A stop is looked at between start-up steps and instructions, so a call
// into SDL that never returns (Xlib on a stopped X server) would hold it: a
// stop not honoured within stopHonourLimitMs, or a second stop, ends the
// process at once with 128 + the first stop's number, after
// restoreTerminalModes. The bound is a POSIX timer of the process's own;
// where none can be made (no signal may be queued: ulimit -i 0), every stop
// ends the process that way at once. From the first stop on, SIGTTOU and
// SIGTTIN are ignored, so that a background job's way out cannot stop it.
#pragma once

constexpr long stopHonourLimitMs = 2000;

// Call before SDL starts, which keeps a handler it finds in place. A stop
// that comes later in start-up is noticed at its next step.
void catchStopSignals();

// The signal that asked the program to stop, or 0.
int stopSignalReceived();
