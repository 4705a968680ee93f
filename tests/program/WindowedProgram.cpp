/*
 * Forks a child tied to the test process, sets up its folder, descriptors, limit and environment,
 * and execs the binary there, while the parent follows it through waitpid. poll stores the wait
 * status once, and running, waitForExit and the destructor go by that field, so a collected pid is
 * not waited for or signalled again. A failed chdir or setrlimit ends the child with 126, a failed
 * exec with 127.
 */
#include "WindowedProgram.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <thread>

#include "TiedChild.h"

void endChild(pid_t pid) {
    // kill takes 0 as the caller's own process group and -1 as every process it may signal, so a
    // child that never started must stop here.
    if (pid <= 0) return;
    ::kill(pid, SIGTERM);
    const auto end = Clock::now() + deadline;
    while (::waitpid(pid, nullptr, WNOHANG) == 0) {
        if (Clock::now() >= end) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, nullptr, 0);
            return;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

Program::Program(const std::vector<EnvironmentSetting>& display, const std::string& folder,
                 const std::vector<std::string>& arguments, const std::vector<int>& closedDescriptors,
                 std::optional<rlim_t> descriptorLimit)
    : errorFile(folder + "/stderr.txt") {
    pid = forkTiedChild();
    if (pid == 0) {
        if (::chdir(folder.c_str()) != 0) ::_exit(126);
        redirect(0, "/dev/null", O_RDONLY);
        redirect(1, "/dev/null", O_WRONLY);  // not the test's output, which ctest reads to its end
        redirect(2, errorFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC);
        for (const int fd : closedDescriptors) ::close(fd);
        // Lowering the limit leaves descriptors that are already open alone, so the inherited ones
        // from 3 up are closed first.
        if (descriptorLimit) {
            ::close_range(3, ~0u, 0);
            const rlimit limit = {*descriptorLimit, *descriptorLimit};
            if (::setrlimit(RLIMIT_NOFILE, &limit) != 0) ::_exit(126);
        }
        for (const auto& [name, value] : display) {
            if (value) {
                ::setenv(name.c_str(), value->c_str(), 1);
            } else {
                ::unsetenv(name.c_str());
            }
        }
        ::unsetenv("SDL_VIDEODRIVER");  // the display's real driver, not the tests' dummy
        std::vector<char*> argv{const_cast<char*>(VELMORA_BINARY)};
        for (const std::string& a : arguments) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        ::execv(argv[0], argv.data());
        ::_exit(127);
    }
}

Program::~Program() {
    if (pid > 0 && !status) {
        ::kill(pid, SIGKILL);
        ::waitpid(pid, nullptr, 0);
    }
}

bool Program::running() {
    poll();
    return !status;
}

std::optional<int> Program::waitForExit(Clock::time_point end) {
    while (running() && Clock::now() < end) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    if (!status || !WIFEXITED(*status)) return std::nullopt;
    return WEXITSTATUS(*status);
}

std::string Program::standardError() const {
    std::ifstream file(errorFile);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

void Program::poll() {
    int raw;
    // waitpid gives 0 while the child runs, which leaves status empty.
    if (!status && pid > 0 && ::waitpid(pid, &raw, WNOHANG) == pid) status = raw;
}
