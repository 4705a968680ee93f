#include "XServer.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <thread>

#include "TiedChild.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr std::chrono::seconds startAndEndLimit{5};

}  // namespace

XServer::XServer() {
    int fds[2];
    if (::pipe(fds) != 0) return;
    pid = forkTiedChild();
    if (pid == 0) {
        ::close(fds[0]);
        redirect(0, "/dev/null", O_RDONLY);
        redirect(1, "/dev/null", O_WRONLY);
        redirect(2, "/dev/null", O_WRONLY);
        const std::string fd = std::to_string(fds[1]);
        ::execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "640x480x24", "-nolisten", "tcp",
                 "-noreset", static_cast<char*>(nullptr));
        ::_exit(127);
    }
    ::close(fds[1]);
    std::string number;
    const auto end = Clock::now() + startAndEndLimit;
    pollfd reader = {fds[0], POLLIN, 0};
    while (Clock::now() < end && ::poll(&reader, 1, 100) >= 0) {
        char c;
        if ((reader.revents & (POLLIN | POLLHUP)) == 0) continue;
        if (::read(fds[0], &c, 1) != 1 || c == '\n') break;
        number += c;
    }
    ::close(fds[0]);
    if (!number.empty()) name = ":" + number;
}

XServer::~XServer() {
    if (pid <= 0) return;
    ::kill(pid, SIGTERM);
    thaw();  // a stopped server takes its SIGTERM only once it goes on
    const auto end = Clock::now() + startAndEndLimit;
    while (::waitpid(pid, nullptr, WNOHANG) == 0) {
        if (Clock::now() >= end) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, nullptr, 0);
            return;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

void XServer::freeze() {
    if (pid > 0) ::kill(pid, SIGSTOP);
}

void XServer::thaw() {
    if (pid > 0) ::kill(pid, SIGCONT);
}
