// The stop signals (SIGHUP, SIGINT, SIGQUIT, SIGALRM, SIGTERM, SIGUSR1,
// SIGUSR2) end the main loop, so that SDL_Quit gives a console back; the
// exit status is then 128 + the signal's number. velmora(6) CONTROLS says
// which signals are caught, ignored or left to SDL, and why.
//
// A stop not honoured within stopHonourLimitMs (a call into SDL that never
// returns), a second stop, or any stop where the timer that bounds it could
// not be made, ends the process from the handler, after
// restoreTerminalModes, with 128 + the first stop's number.
#pragma once

constexpr long stopHonourLimitMs = 2000;

// Call before SDL starts, which keeps a handler it finds in place. A stop
// that comes later in start-up is noticed at its next step.
void catchStopSignals();

// The signal that asked the program to stop, or 0.
int stopSignalReceived();
