// The built program running in a child process on SDL's dummy video driver
// (or the driver given), with its standard error and standard output read
// through pipes: for the tests that start it as a user would and watch what
// it writes and how it ends.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <cstddef>
#include <string>
#include <vector>

using Clock = std::chrono::steady_clock;
constexpr auto patience = std::chrono::seconds(10);  // only reached when something is wrong

class Program {
public:
    // videoDriver null: SDL_VIDEODRIVER unset, SDL chooses. outputFd, when
    // given, is the program's standard output (a terminal) instead of a pipe.
    Program(const std::vector<std::string>& arguments, const std::string& folder,
            const char* videoDriver = "dummy", const std::vector<int>& ignoredSignals = {}, int outputFd = -1);
    ~Program();
    Program(const Program&) = delete;
    Program& operator=(const Program&) = delete;

    bool started() const { return pid > 0; }

    // Reads standard error until it holds the text, the program closes it, or
    // the deadline passes. True when the text arrived.
    bool waitForText(const std::string& text);
    bool waitForText(const std::string& text, Clock::time_point deadline);

    // Reads standard error to its end and waits for the exit; the exit
    // status, or -1 when the program did not end in time or was killed.
    int waitForExit();

    // The same, but the raw wait status, or -1 when the program did not end in time.
    int waitForEnd();

    void sendSignal(int signalNumber);
    bool stillRunning();

    // Kills the program and collects the rest of what it wrote.
    void stop();

    const std::string& standardError() const { return stderrText; }

    // Everything written on standard output, once the program has ended (the
    // texts it writes there fit into the pipe, so it never waits for a reader).
    std::string standardOutput();

private:
    bool readSome(Clock::time_point deadline) { return readSome(stderrPipe, stderrText, deadline); }
    // False at the end of the stream or at the deadline.
    static bool readSome(int pipe, std::string& text, Clock::time_point deadline);

    pid_t pid = -1;
    int stderrPipe = -1;
    int stdoutPipe = -1;
    std::string stderrText;
};

std::size_t occurrences(const std::string& text, const std::string& part);
