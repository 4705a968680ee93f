// Children of a test process that die with it, and the few steps every test
// child takes. ctest ends a test that runs past its timeout with SIGKILL, so
// no destructor of the test runs then, and a child that outlived it (an X
// server, the program) would run on for good, holding the test's output pipe
// open.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <optional>
#include <string>
#include <utility>
#include <vector>

// fork, but the child is killed when this process ends, however it ends.
// Returns as fork does: the child's pid here, 0 in the child, -1 on failure.
pid_t forkTiedChild();

// In such a child before exec: opens path on descriptor fd; fd stays as it
// was when the path cannot be opened.
void redirect(int fd, const char* path, int flags);

// A variable of a child's environment: set to the value, or removed where
// there is none.
using EnvironmentSetting = std::pair<std::string, std::optional<std::string>>;

// In such a child before exec: makes the settings, in their order.
void applyEnvironment(const std::vector<EnvironmentSetting>& settings);

// In such a child: runs the command (argv[0] searched in PATH unless it
// holds a '/'); exits with 127 when it cannot.
[[noreturn]] void execute(const std::vector<std::string>& argv);

// Kills a child at once (SIGKILL) and collects it: its raw wait status.
int killChild(pid_t pid);

// Ends a child (a server, a tool): SIGTERM, then SIGKILL when it has not
// gone within the grace; collects it either way.
void endChild(pid_t pid, std::chrono::milliseconds grace = std::chrono::seconds(5));
