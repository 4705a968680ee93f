/*
 * Starts, sets up and ends the tests' child processes. In the child, where the fork gave 0, the
 * caller redirects descriptors, applies variables and finishes with execute. The parent keeps the
 * pid for killChild or endChild, which also collect the child.
 */
#include "TiedChild.h"

#include <fcntl.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <thread>

pid_t forkTiedChild() {
    const pid_t parent = ::getpid();
    const pid_t pid = ::fork();
    if (pid != 0) return pid;
    // The death signal survives exec. A parent that died before the prctl
    // would never send it: the child has been handed to another parent then.
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (::getppid() != parent) ::_exit(127);
    return 0;
}

void redirect(int fd, const char* path, int flags) {
    const int opened = ::open(path, flags, 0644);
    // If fd was closed before, open may return fd itself, and closing it then would undo the
    // redirection.
    if (opened >= 0 && opened != fd) {
        ::dup2(opened, fd);
        ::close(opened);
    }
}

void applyEnvironment(const std::vector<EnvironmentSetting>& settings) {
    for (const auto& [name, value] : settings) {
        if (value) {
            ::setenv(name.c_str(), value->c_str(), 1);
        } else {
            ::unsetenv(name.c_str());
        }
    }
}

void execute(const std::vector<std::string>& argv) {
    std::vector<char*> pointers;
    for (const std::string& a : argv) pointers.push_back(const_cast<char*>(a.c_str()));
    pointers.push_back(nullptr);
    ::execvp(pointers[0], pointers.data());
    ::_exit(127);
}

int killChild(pid_t pid) {
    int status = 0;
    // The -1 of a failed fork must stop here: kill(-1, SIGKILL) would signal every process this
    // user may signal.
    if (pid <= 0) return status;
    ::kill(pid, SIGKILL);
    ::waitpid(pid, &status, 0);
    return status;
}

void endChild(pid_t pid, std::chrono::milliseconds grace) {
    if (pid <= 0) return;
    ::kill(pid, SIGTERM);
    const auto end = std::chrono::steady_clock::now() + grace;
    // 0 means the child still runs; its pid (now collected) or an error ends the loop.
    while (::waitpid(pid, nullptr, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() >= end) {
            killChild(pid);
            return;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}
