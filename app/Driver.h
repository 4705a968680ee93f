// The program: build the machine and its window, load the ROM, then pace,
// step and hand over input events until the user quits.
#pragma once

// Settles the surroundings first (host/Surroundings.h). Exit status: 0 after
// a quit, 1 when SDL cannot start (or finds no display) or the ROM cannot be
// opened or read, 128 + the signal number after a stop signal, also one that
// came while such a failure was being reported. A stop that this cannot
// honour in time ends the process without returning here. Call once.
int runVelmora(int argc, char** argv);
