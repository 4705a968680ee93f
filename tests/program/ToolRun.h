// A tool that a test runs to its end (swaymsg, grim, the window's reader),
// tied to the test process (TiedChild.h): what it wrote on standard output
// and how it ended.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "TiedChild.h"
#include "Waits.h"

struct ToolRun {
    int status;  // the raw wait status
    std::string output;

    bool succeeded() const;  // exit status 0
};

// Runs the tool with the settings made in its environment, standard input
// and error /dev/null; nothing when it could not be started or ran past the
// deadline (it is killed then).
std::optional<ToolRun> runTool(const std::vector<EnvironmentSetting>& environment,
                               const std::vector<std::string>& arguments, Clock::time_point end);
