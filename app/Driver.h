// The program: build the machine and its window, load the ROM, then pace,
// step and hand over input events until the user quits.
#pragma once

// Exit status: 0 after a quit, 1 when SDL cannot start or the ROM cannot be
// opened or read, 128 + the signal number after a stop signal. The stop
// signals must be caught before (catchStopSignals, first in main).
int runVelmora(int argc, char** argv);
