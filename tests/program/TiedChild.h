// Children of a test process that die with it. ctest ends a test that runs
// past its timeout with SIGKILL, so no destructor of the test runs then, and
// a child that outlived it (an X server, the program) would run on for good,
// holding the test's output pipe open.
#pragma once

#include <sys/types.h>

// fork, but the child is killed when this process ends, however it ends.
// Returns as fork does: the child's pid here, 0 in the child, -1 on failure.
pid_t forkTiedChild();

// In such a child before exec: opens path on descriptor fd; fd stays as it
// was when the path cannot be opened.
void redirect(int fd, const char* path, int flags);
