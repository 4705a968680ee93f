// Starts the built program for the tests that run it on SDL's dummy video
// driver, as a user would start it.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

// Starts the built program in a child process, in the given working folder,
// on the given SDL video driver (null: none named, SDL chooses) and the rest
// of this process's environment, with its standard error on stderrFd, its
// standard output on stdoutFd (-1: /dev/null) and standard input on
// /dev/null. Every signal starts at its default and unblocked, whatever this
// process inherited, except the ignored ones given, as a launcher such as
// nohup leaves them. The child dies with this process (TiedChild.h). The
// child's pid, or -1.
pid_t startVelmora(const std::vector<std::string>& arguments, const std::string& folder, int stderrFd,
                   const char* videoDriver = "dummy", int stdoutFd = -1, const std::vector<int>& ignoredSignals = {});
