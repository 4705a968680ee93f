// Standard input, output and error are file descriptors 0, 1 and 2 for
// everything in the process. A launcher may start the program with one of them
// closed (2>&- in a shell); the next file opened would then take its number,
// and on a desktop that is the X server's socket, so diagnostics meant for
// standard error would go into the X protocol stream and wedge the connection.
#pragma once

// Opens /dev/null on each of descriptors 0-2 that is closed. Call in main
// before anything opens a file.
void openMissingStandardStreams();
