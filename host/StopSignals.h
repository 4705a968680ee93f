// The signals that ask a process to end, end the main loop instead, so that
// SDL_Quit hands a framebuffer console back in text mode with its keyboard
// cooked, and the exit status is 128 + the signal's number: SIGHUP (the
// terminal or the launcher hangs up), SIGINT (Ctrl+C), SIGQUIT (Ctrl+\),
// SIGTERM (a launcher's stop), and SIGALRM, SIGUSR1 and SIGUSR2, which
// nothing here uses for anything else (the program sets no alarm) and whose
// default is to end the process: whoever sends one wants an end. Left alone
// they would kill the process with the console still in graphics mode; SDL's own
// handlers for SIGINT and SIGTERM only queue a window-close request, which the
// machine ignores, and its crash parachute takes SIGQUIT.
//
// SDL keeps a handler that is already there, so these are installed before it
// starts, and a stop that comes during start-up is noticed at the next step.
// A stop signal that the launcher set to be ignored stays ignored, as nohup
// does for SIGHUP and a shell does for SIGINT and SIGQUIT in a background job.
//
// SIGPIPE and SIGXFSZ are ignored: when standard error's reader has gone, or a
// file has reached its size limit, writes fail instead of killing the machine.
// Crash signals stay with SDL's parachute.
//
// SIGALRM is caught here rather than left to SDL because the two SDL 1.2s
// leave it differently: classic SDL sets it to ignored when it finds it at
// its default, sdl12-compat leaves the default, which kills the process
// without SDL_Quit. Caught before SDL starts, it is a stop on both.
//
// A stop is looked at between start-up steps and instructions, so a call
// into SDL that does not come back holds it: Xlib waits for ever on an X
// server that stopped answering (SIGSTOP), retrying its wait after every
// signal. So a stop that is not honoured within stopHonourLimitMs, or a
// second stop signal, ends the process at once, with 128 + the first stop's
// number, after putting back what SDL changed on the console or terminal
// (TerminalModes.h): nothing else can be given back without SDL. A stop the
// main loop honours in time still ends through SDL_Quit.
#pragma once

constexpr long stopHonourLimitMs = 2000;

// Call in main before anything else of the run, before SDL starts.
void catchStopSignals();

// The signal that asked the program to stop, or 0.
int stopSignalReceived();
