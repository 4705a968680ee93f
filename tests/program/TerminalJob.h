// The program as a job of a terminal session of its own. A session leader
// stands in for the shell: its pseudo-terminal is its controlling terminal
// and its process group the terminal's foreground. The job is a process of
// that session, in the shell's group (a foreground job) or in a group of
// its own (a background job, as "velmora rom &" in an interactive shell),
// and it starts the program with its standard output on the terminal and
// collects it. The job's process group has a parent in the session outside
// it, so it is no orphan: changing the terminal's mode from the background
// stops it with SIGTTOU, as it does in a real shell. Every process here dies
// with the test.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <optional>
#include <string>

#include "ProgramRun.h"

class TerminalJob {
public:
    // The driver as SDL_VIDEODRIVER names it; null: SDL chooses.
    TerminalJob(const std::string& rom, const std::string& directory, bool background,
                const char* videoDriver = nullptr) {
        terminal = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
        if (terminal < 0 || ::grantpt(terminal) != 0 || ::unlockpt(terminal) != 0) return;
        const std::string screenName = ::ptsname(terminal);
        int errorEnds[2], reportEnds[2];
        if (::pipe2(errorEnds, O_CLOEXEC) != 0) return;
        if (::pipe2(reportEnds, O_CLOEXEC) != 0) return;
        shell = forkTiedChild();
        if (shell == 0) {
            ::setsid();
            // Opened without O_NOCTTY by a session leader: its controlling terminal.
            const int screen = ::open(screenName.c_str(), O_RDWR | O_CLOEXEC);
            if (screen < 0) ::_exit(126);
            const pid_t job = forkTiedChild();
            if (job == 0) runJob(rom, directory, background, videoDriver, screen, errorEnds[1], reportEnds[1]);
            ::waitpid(job, nullptr, 0);
            ::_exit(0);
        }
        ::close(errorEnds[1]);
        ::close(reportEnds[1]);
        errors = errorEnds[0];
        report = reportEnds[0];
        if (shell > 0) readReport(program);
    }
    ~TerminalJob() {
        if (shell > 0) {
            ::kill(shell, SIGKILL);  // the job and the program die with it
            ::waitpid(shell, nullptr, 0);
        }
        for (const int fd : {terminal, errors, report}) {
            if (fd >= 0) ::close(fd);
        }
    }
    TerminalJob(const TerminalJob&) = delete;
    TerminalJob& operator=(const TerminalJob&) = delete;

    bool started() const { return program > 0; }
    void sendSignal(int signalNumber) const { ::kill(program, signalNumber); }
    pid_t id() const { return program; }

    // Reads the terminal and standard error until the program ends or the
    // deadline passes; the raw wait status, or nothing.
    std::optional<int> waitForEnd(Clock::time_point deadline) {
        while (!status && readSome(deadline)) {
        }
        return status;
    }
    // Reads on until the terminal has received that many bytes or the
    // program ends; true when they came.
    bool waitForDrawing(std::size_t bytes, Clock::time_point deadline) {
        while (terminalText.size() < bytes && !status && readSome(deadline)) {
        }
        return terminalText.size() >= bytes;
    }

    const std::string& standardError() const { return errorText; }
    const std::string& terminalOutput() const { return terminalText; }

private:
    // In the job's process: starts the program, says its pid, collects it
    // and says its status.
    [[noreturn]] static void runJob(const std::string& rom, const std::string& directory, bool background,
                                    const char* videoDriver, int screen, int errorEnd, int reportEnd) {
        if (background) ::setpgid(0, 0);
        Program program({rom}, directory, ProgramOptions().videoDriver(videoDriver)
                                           .standardError(Stream::descriptor(errorEnd))
                                           .standardOutput(Stream::descriptor(screen)));
        const pid_t pid = program.id();
        ssize_t ignored = ::write(reportEnd, &pid, sizeof pid);
        const int raw = program.waitForEnd(Clock::time_point::max()).value_or(-1);
        ignored = ::write(reportEnd, &raw, sizeof raw);
        (void)ignored;
        ::_exit(0);
    }

    template <typename Value>
    bool readReport(Value& value) {
        return ::read(report, &value, sizeof value) == static_cast<ssize_t>(sizeof value);
    }

    bool readSome(Clock::time_point deadline) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
        if (left <= 0) return false;
        pollfd ends[] = {{terminal, POLLIN, 0}, {errors, POLLIN, 0}, {report, POLLIN, 0}};
        if (::poll(ends, 3, static_cast<int>(left)) <= 0) return false;
        char buffer[4096];
        if (ends[0].revents & POLLIN) {
            const ssize_t n = ::read(terminal, buffer, sizeof buffer);
            if (n > 0) terminalText.append(buffer, static_cast<std::size_t>(n));
        }
        if (ends[1].revents & POLLIN) {
            const ssize_t n = ::read(errors, buffer, sizeof buffer);
            if (n > 0) errorText.append(buffer, static_cast<std::size_t>(n));
        }
        if (ends[2].revents & (POLLIN | POLLHUP)) {
            int raw;
            if (readReport(raw)) status = raw;
            else return false;  // the job is gone without a word
        }
        if (status) {
            // What the program wrote before it ended is all there now.
            for (ssize_t n; (n = readNow(errors, buffer, sizeof buffer)) > 0;) errorText.append(buffer, n);
            for (ssize_t n; (n = readNow(terminal, buffer, sizeof buffer)) > 0;) terminalText.append(buffer, n);
        }
        return true;
    }

    static ssize_t readNow(int fd, char* buffer, std::size_t size) {
        pollfd end = {fd, POLLIN, 0};
        return ::poll(&end, 1, 0) == 1 && (end.revents & POLLIN) ? ::read(fd, buffer, size) : 0;
    }

    int terminal = -1, errors = -1, report = -1;
    pid_t shell = -1, program = -1;
    std::optional<int> status;
    std::string errorText, terminalText;
};
