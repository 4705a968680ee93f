// The built program started in a window of a display server the test runs,
// and the deadlines every wait of the window tests keeps.
#pragma once

#include <sys/resource.h>
#include <sys/types.h>

#include <chrono>
#include <optional>
#include <string>
#include <utility>
#include <vector>

using Clock = std::chrono::steady_clock;
// The longest one wait of a window test lasts.
constexpr std::chrono::seconds deadline{5};

// Every wait ends at its own deadline or at the test's, whichever comes
// first: the test's lies well inside ctest's timeout for a window test, so a
// test that waits in vain fails with its own message and cleans up.
constexpr std::chrono::seconds testBudget{40};

inline Clock::time_point earlier(Clock::time_point a, Clock::time_point b) {
    return a < b ? a : b;
}

// Ends a child (a server, a tool): SIGTERM, then SIGKILL when it has not
// gone by the deadline; collects it either way.
void endChild(pid_t pid);

// A variable of the program's environment: set to the value, or removed
// where there is none.
using EnvironmentSetting = std::pair<std::string, std::optional<std::string>>;

// The velmora binary started with the given arguments in the given working
// folder, with the environment that names the display (SDL_VIDEODRIVER
// removed: SDL chooses, as for a user); its standard error goes to a file,
// unless it is among the descriptors closed before the start. With a
// descriptor limit it starts as a shell's "ulimit -n" starts it: only its
// standard streams open, and no descriptor at or above the limit to be had.
// The program is killed when the object goes, and dies with the test process.
class Program {
public:
    Program(const std::vector<EnvironmentSetting>& display, const std::string& folder,
            const std::vector<std::string>& arguments, const std::vector<int>& closedDescriptors = {},
            std::optional<rlim_t> descriptorLimit = std::nullopt);
    ~Program();
    Program(const Program&) = delete;
    Program& operator=(const Program&) = delete;

    pid_t id() const { return pid; }
    bool running();
    // The exit status once the program has ended, or nothing at the deadline
    // (or when a signal ended it).
    std::optional<int> waitForExit(Clock::time_point end);
    std::string standardError() const;

private:
    void poll();
    std::string errorFile;
    pid_t pid = -1;
    std::optional<int> status;
};
