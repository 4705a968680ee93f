#include "XServer.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <vector>

#include "ProcessState.h"
#include "TiedChild.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr std::chrono::seconds startLimit{5};

// The command line of xvfb-arguments, for a server of that depth that names
// its display on that descriptor.
std::vector<std::string> serverCommand(const std::string& depth, int displayDescriptor) {
    std::ifstream file(XVFB_ARGUMENTS);
    std::vector<std::string> command{"Xvfb"};
    for (std::string line; std::getline(file, line);) {
        if (line.rfind('#', 0) == 0) continue;
        std::istringstream words(line);
        for (std::string word; words >> word;) {
            if (word == "FD") word = std::to_string(displayDescriptor);
            const std::size_t at = word.find("DEPTH");
            if (at != std::string::npos) word.replace(at, 5, depth);
            command.push_back(word);
        }
    }
    return command;
}

}  // namespace

XServer::XServer() {
    int fds[2];
    if (::pipe(fds) != 0) return;
    const std::vector<std::string> argv = serverCommand("24", fds[1]);
    if (argv.size() == 1) {  // no arguments read
        ::close(fds[0]);
        ::close(fds[1]);
        return;
    }
    pid = forkTiedChild();
    if (pid == 0) {
        ::close(fds[0]);
        redirect(0, "/dev/null", O_RDONLY);
        redirect(1, "/dev/null", O_WRONLY);
        redirect(2, "/dev/null", O_WRONLY);
        execute(argv);
    }
    ::close(fds[1]);
    std::string number;
    const auto end = Clock::now() + startLimit;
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
    thaw();  // a stopped server takes its SIGTERM only once it goes on
    endChild(pid);
}

void XServer::freeze() {
    if (pid > 0) ::kill(pid, SIGSTOP);
}

void XServer::thaw() {
    if (pid > 0) ::kill(pid, SIGCONT);
}

bool XServer::frozen() const {
    return pid > 0 && processState(pid) == 'T';
}
