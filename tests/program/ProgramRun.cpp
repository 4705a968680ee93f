#include "ProgramRun.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include "ProgramLaunch.h"

Program::Program(const std::vector<std::string>& arguments, const std::string& folder, const char* videoDriver,
                 const std::vector<int>& ignoredSignals, int outputFd) {
    // Only the child's copies on its standard error and output stay open.
    int errorEnds[2], outputEnds[2] = {-1, outputFd};
    if (::pipe2(errorEnds, O_CLOEXEC) != 0) return;
    if (outputFd < 0 && ::pipe2(outputEnds, O_CLOEXEC) != 0) {
        ::close(errorEnds[0]);
        ::close(errorEnds[1]);
        return;
    }
    pid = startVelmora(arguments, folder, errorEnds[1], videoDriver, outputEnds[1], ignoredSignals);
    ::close(errorEnds[1]);
    if (outputFd < 0) ::close(outputEnds[1]);
    stderrPipe = errorEnds[0];
    stdoutPipe = outputEnds[0];
}

Program::~Program() {
    stop();
    if (stderrPipe >= 0) ::close(stderrPipe);
    if (stdoutPipe >= 0) ::close(stdoutPipe);
}

bool Program::waitForText(const std::string& text) {
    return waitForText(text, Clock::now() + patience);
}

bool Program::waitForText(const std::string& text, Clock::time_point deadline) {
    while (stderrText.find(text) == std::string::npos) {
        if (!readSome(deadline)) return false;
    }
    return true;
}

int Program::waitForExit() {
    const int status = waitForEnd();
    return status != -1 && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

int Program::waitForEnd() {
    const auto deadline = Clock::now() + patience;
    while (readSome(deadline)) {
    }
    int status = 0;
    while (::waitpid(pid, &status, WNOHANG) == 0) {
        if (Clock::now() >= deadline) return -1;
        ::poll(nullptr, 0, 1);
    }
    pid = -1;
    return status;
}

void Program::sendSignal(int signalNumber) {
    if (pid > 0) ::kill(pid, signalNumber);
}

bool Program::stillRunning() {
    if (pid <= 0) return false;
    if (::waitpid(pid, nullptr, WNOHANG) == 0) return true;
    pid = -1;  // ended and collected
    return false;
}

void Program::stop() {
    if (pid <= 0) return;
    ::kill(pid, SIGKILL);
    ::waitpid(pid, nullptr, 0);
    pid = -1;
    while (readSome(Clock::now() + std::chrono::seconds(1))) {
    }
}

std::string Program::standardOutput() {
    std::string text;
    while (readSome(stdoutPipe, text, Clock::now() + patience)) {
    }
    return text;
}

bool Program::readSome(int pipe, std::string& text, Clock::time_point deadline) {
    if (pipe < 0) return false;
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    if (left <= 0) return false;
    pollfd p{pipe, POLLIN, 0};
    if (::poll(&p, 1, static_cast<int>(left)) <= 0) return false;
    char buffer[4096];
    const ssize_t n = ::read(pipe, buffer, sizeof buffer);
    if (n <= 0) return false;
    text.append(buffer, static_cast<std::size_t>(n));
    return true;
}

std::size_t occurrences(const std::string& text, const std::string& part) {
    std::size_t count = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++count;
    return count;
}

