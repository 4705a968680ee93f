#include "ToolRun.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include "Pipe.h"

bool ToolRun::succeeded() const {
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

std::optional<ToolRun> runTool(const std::vector<EnvironmentSetting>& environment,
                               const std::vector<std::string>& arguments, Clock::time_point end) {
    Pipe output;
    if (!output.open()) return std::nullopt;
    const pid_t pid = forkTiedChild();
    if (pid < 0) return std::nullopt;
    if (pid == 0) {
        redirect(0, "/dev/null", O_RDONLY);
        ::dup2(output.writeEnd(), 1);
        redirect(2, "/dev/null", O_WRONLY);
        applyEnvironment(environment);
        execute(arguments);
    }
    output.closeWriteEnd();
    ToolRun run{0, ""};
    while (output.readSome(run.output, end)) {
    }
    if (!sleepUntil([&] { return ::waitpid(pid, &run.status, WNOHANG) == pid; }, end)) {
        killChild(pid);
        return std::nullopt;
    }
    return run;
}
