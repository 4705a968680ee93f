// The program: build the machine and its window, load the ROM, then pace,
// step and hand over input events until the user quits.
#pragma once

// Exit status: 0 after a quit, 1 when SDL cannot start or the ROM cannot be
// opened, 128 + the signal number after SIGINT or SIGTERM.
int runVelmora(int argc, char** argv);
