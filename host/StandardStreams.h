// Standard input, output and error are descriptors 0, 1 and 2 for everything
// in the process. A launcher may start the program with one closed (2>&-);
// the next file opened takes its number, and on a desktop that is the X
// server's socket, where diagnostics would wedge the connection.
#pragma once

// Opens /dev/null on each of descriptors 0-2 that is closed (the root directory
// where there is no /dev/null). Call before anything opens a file.
void openMissingStandardStreams();
