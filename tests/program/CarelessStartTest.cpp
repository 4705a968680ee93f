// The built program started by a careless launcher or in a careless
// environment: a joystick variable that names no joystick, a key mapping
// file swapped for a FIFO while the program looks at it, a standard error
// that is non-blocking or full, and no display at all. Each case must end as
// the program promises (a stop signal ends it with 128 + the signal's
// number, a failed start with status 1 and its line) and never hang.
// Everything here holds on both SDL 1.2s.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <stdio.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "ProgramLaunch.h"
#include "ProgramRun.h"
#include "ScratchFolder.h"

namespace {

// 0123 is an unknown machine-code call: each time it runs, the program writes
// this line. A ROM of 0123 and a jump back writes it for ever, about 1100
// times a second at the paced speed.
const std::string unknownCallLine = "Opcode 123 is unknown or not emulated\n";
const std::string callingRom = std::string("\x01\x23"    // 200: unknown call, a line
                                           "\x12\x00",   // 202: jump to 200
                                           4);

// Changes environment variables of this process, which the program started
// from it inherits, until the object goes. A null value removes the variable.
class EnvironmentChange {
public:
    EnvironmentChange(std::initializer_list<std::pair<const char*, const char*>> changes) {
        for (const auto& [name, value] : changes) {
            const char* old = std::getenv(name);
            saved.push_back({name, old != nullptr ? std::optional<std::string>(old) : std::nullopt});
            if (value != nullptr) ::setenv(name, value, 1);
            else ::unsetenv(name);
        }
    }
    ~EnvironmentChange() {
        for (auto it = saved.rbegin(); it != saved.rend(); ++it) {
            if (it->second) ::setenv(it->first.c_str(), it->second->c_str(), 1);
            else ::unsetenv(it->first.c_str());
        }
    }
    EnvironmentChange(const EnvironmentChange&) = delete;
    EnvironmentChange& operator=(const EnvironmentChange&) = delete;

private:
    std::vector<std::pair<std::string, std::optional<std::string>>> saved;
};

// A pipe whose write end goes to the program; both ends closed when it goes.
struct Pipe {
    int readEnd = -1, writeEnd = -1;
    Pipe() {
        int ends[2];
        if (::pipe2(ends, O_CLOEXEC) != 0) return;
        readEnd = ends[0];
        writeEnd = ends[1];
        // One page, the least a pipe holds: it fills at once.
        ::fcntl(writeEnd, F_SETPIPE_SZ, 4096);
    }
    ~Pipe() {
        closeWriteEnd();
        if (readEnd >= 0) ::close(readEnd);
    }
    void closeWriteEnd() {
        if (writeEnd >= 0) ::close(writeEnd);
        writeEnd = -1;
    }
    int bytesHeld() const {
        int bytes = 0;
        return ::ioctl(readEnd, FIONREAD, &bytes) == 0 ? bytes : -1;
    }
    int capacity() const { return ::fcntl(readEnd, F_GETPIPE_SZ); }
    // Reads what is there without waiting.
    std::string drain() const {
        const int flags = ::fcntl(readEnd, F_GETFL);
        ::fcntl(readEnd, F_SETFL, flags | O_NONBLOCK);
        std::string text;
        char buffer[4096];
        ssize_t n;
        while ((n = ::read(readEnd, buffer, sizeof buffer)) > 0) text.append(buffer, static_cast<std::size_t>(n));
        ::fcntl(readEnd, F_SETFL, flags);
        return text;
    }
    // Fills it to the last byte, leaving the write end blocking.
    void fill() const {
        const int flags = ::fcntl(writeEnd, F_GETFL);
        ::fcntl(writeEnd, F_SETFL, flags | O_NONBLOCK);
        const std::string filler(512, '.');
        while (::write(writeEnd, filler.data(), filler.size()) > 0) {
        }
        while (::write(writeEnd, ".", 1) > 0) {
        }
        ::fcntl(writeEnd, F_SETFL, flags);
    }
};

// A started program that is killed and collected on every way out.
struct Child {
    pid_t pid = -1;
    std::optional<int> status;
    explicit Child(pid_t pid) : pid(pid) {}
    ~Child() {
        if (pid > 0 && !status) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, nullptr, 0);
        }
    }
    Child(const Child&) = delete;
    Child& operator=(const Child&) = delete;
    bool ended() {
        int raw;
        if (!status && ::waitpid(pid, &raw, WNOHANG) == pid) status = raw;
        return status.has_value();
    }
};

bool sleepUntil(const std::function<bool()>& condition, Clock::time_point deadline) {
    while (!condition()) {
        if (Clock::now() >= deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

}  // namespace

// A joystick device that never runs dry held classic SDL inside
// SDL_PollEvent for ever: no instruction ran and SIGTERM went unnoticed. Each
// entry that is no input device is left out with a line of its own; the
// program runs, and a stop ends it as always.
TEST(CarelessStart, JoystickDevicesThatAreNoInputDevicesAreLeftOut) {
    ScratchFolder folder;
    const std::string rom = folder.write("game.ch8", std::string("\x01\x23"    // 200: unknown, reported once
                                                                 "\x12\x02",   // 202: jump to 202
                                                                 4));
    const std::string regular = folder.write("buttons", "not a device");
    const std::string missing = folder.file("js7");
    const auto leftOut = [](const std::string& entry, const std::string& reason) {
        return "SDL_JOYSTICK_DEVICE: " + entry + reason + "; left out\n";
    };
    const std::string notInput = " is not an input device";
    const struct {
        const char* name;
        std::string variable;
        std::vector<std::string> warnings;
    } cases[] = {
        {"/dev/zero", "/dev/zero", {leftOut("/dev/zero", notInput)}},
        {"/dev/urandom", "/dev/urandom", {leftOut("/dev/urandom", notInput)}},
        {"a list with an empty entry, a regular file and a missing path", "/dev/zero::" + regular + ":" + missing,
         {leftOut("/dev/zero", notInput), leftOut(regular, notInput),
          leftOut(missing, ": No such file or directory")}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EnvironmentChange joystick({{"SDL_JOYSTICK_DEVICE", c.variable.c_str()}});
        Program program({rom}, folder.path());
        ASSERT_TRUE(program.started());
        ASSERT_TRUE(program.waitForText(unknownCallLine)) << program.standardError();
        program.sendSignal(SIGTERM);
        EXPECT_EQ(program.waitForExit(), 128 + SIGTERM) << "the stop was not noticed";
        std::string expected;
        for (const std::string& warning : c.warnings) expected += warning;
        EXPECT_EQ(program.standardError(), expected + unknownCallLine);
    }
}

// The name of the key mapping file swapped between a regular file and a FIFO
// as fast as the system renames: a program that checks the name and then
// opens it finds the FIFO in the open about one start in four, and waits
// there for a writer. Every start must reach its first instruction.
TEST(CarelessStart, AKeyMappingFileSwappedForAFifoNeverHoldsStartUp) {
    ScratchFolder folder;
    const std::string rom = folder.write("game.ch8", std::string("\x01\x23"    // 200: unknown, reported once
                                                                 "\x12\x02",   // 202: jump to 202
                                                                 4));
    folder.write("game", "3=5\n");
    const std::string fifo = folder.file("swap");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);

    std::atomic<bool> swapping{true};
    std::atomic<long> swaps{0};
    std::thread swapper([&] {
        const std::string name = folder.file("game");
        while (swapping) {
            if (::renameat2(AT_FDCWD, name.c_str(), AT_FDCWD, fifo.c_str(), RENAME_EXCHANGE) != 0) break;
            ++swaps;
        }
    });
    struct StopSwapping {
        std::atomic<bool>& swapping;
        std::thread& swapper;
        ~StopSwapping() {
            swapping = false;
            swapper.join();
        }
    } stopSwapping{swapping, swapper};

    constexpr int starts = 40;
    std::vector<std::unique_ptr<Program>> programs;
    for (int k = 0; k < starts; ++k) programs.push_back(std::make_unique<Program>(std::vector<std::string>{rom}, folder.path()));
    const Clock::time_point deadline = Clock::now() + patience;
    int held = 0;
    for (auto& program : programs) {
        ASSERT_TRUE(program->started());
        if (!program->waitForText(unknownCallLine, deadline)) ++held;
    }
    EXPECT_GT(swaps.load(), 0) << "the names were never swapped";
    EXPECT_EQ(held, 0) << held << " of " << starts << " starts never ran an instruction";
    for (auto& program : programs) {
        program->sendSignal(SIGTERM);
        EXPECT_EQ(program->waitForExit(), 128 + SIGTERM);
    }
}

// A launcher that shares its non-blocking pipe as standard error: once its
// reader stalls, a write fails with EAGAIN. Lines may be lost while it
// stalls, but once it reads again, lines come again, whole.
TEST(CarelessStart, AFullNonBlockingStandardErrorLosesOnlyTheLinesOfTheStall) {
    ScratchFolder folder;
    const std::string rom = folder.write("calls.ch8", callingRom);
    Pipe error;
    ASSERT_GE(error.readEnd, 0);
    ASSERT_EQ(::fcntl(error.writeEnd, F_SETFL, ::fcntl(error.writeEnd, F_GETFL) | O_NONBLOCK), 0);
    Child program(startVelmora({rom}, folder.path(), error.writeEnd));
    error.closeWriteEnd();
    ASSERT_GT(program.pid, 0);

    const Clock::time_point deadline = Clock::now() + patience;
    // The reader stalls: the pipe fills until a line no longer fits.
    const int roomForALine = error.capacity() - static_cast<int>(unknownCallLine.size());
    ASSERT_TRUE(sleepUntil([&] { return program.ended() || error.bytesHeld() > roomForALine; }, deadline))
        << "the pipe never filled";
    ASSERT_FALSE(program.ended());
    // Long past the program's own wait for room (100 ms): its writes fail now.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    const std::string beforeTheStallEnded = error.drain();
    EXPECT_EQ(occurrences(beforeTheStallEnded, unknownCallLine) * unknownCallLine.size(), beforeTheStallEnded.size())
        << "lines were cut";

    // The reader is back.
    std::string after;
    ASSERT_TRUE(sleepUntil([&] {
        after += error.drain();
        return program.ended() || occurrences(after, unknownCallLine) >= 10;
    }, deadline)) << "no line came after the stall: " << after.size() << " bytes";
    EXPECT_FALSE(program.ended());
    EXPECT_EQ(occurrences(after, unknownCallLine) * unknownCallLine.size(), after.size()) << "lines were cut";
}

namespace {

// True once the process waits in a write to its standard error, as
// /proc/PID/syscall shows it: the call's number, then its first argument.
// Nothing when the system does not show it.
std::optional<bool> writingToStandardError(pid_t pid) {
    std::ifstream file("/proc/" + std::to_string(pid) + "/syscall");
    std::string number, firstArgument;
    if (!(file >> number)) return std::nullopt;
    if (number == "running" || !(file >> firstArgument)) return false;
    return number == std::to_string(SYS_write) && std::strtol(firstArgument.c_str(), nullptr, 16) == STDERR_FILENO;
}

}  // namespace

// A start-up that fails writes its reason on standard error. Where that is a
// pipe whose reader has stopped reading, the write waits; a stop signal then
// must end the program as a stop (128 + its number), not as the failure.
TEST(CarelessStart, AStopWhileAFailedStartWaitsOnStandardErrorEndsAsAStop) {
    ScratchFolder folder;
    const std::string rom = folder.write("calls.ch8", callingRom);
    const struct {
        const char* name;
        std::string argument;
        const char* videoDriver;
    } cases[] = {
        {"a missing ROM", folder.file("missing.ch8"), "dummy"},
        {"a video driver that cannot start", rom, "nonexistent"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Pipe error;
        ASSERT_GE(error.readEnd, 0);
        error.fill();
        Child program(startVelmora({c.argument}, folder.path(), error.writeEnd, c.videoDriver));
        error.closeWriteEnd();
        ASSERT_GT(program.pid, 0);

        const Clock::time_point deadline = Clock::now() + patience;
        bool shown = true;
        ASSERT_TRUE(sleepUntil([&] {
            const std::optional<bool> writing = writingToStandardError(program.pid);
            shown = writing.has_value();
            return !shown || *writing || program.ended();
        }, deadline)) << "the program never wrote its failure";
        if (!shown) GTEST_SKIP() << "/proc/PID/syscall shows nothing here";
        ASSERT_FALSE(program.ended()) << "ended with status " << *program.status;

        ::kill(program.pid, SIGTERM);
        // Reads on, so that nothing the program still writes can hold it.
        ASSERT_TRUE(sleepUntil([&] {
            error.drain();
            return program.ended();
        }, deadline)) << "the stop did not end the program";
        ASSERT_TRUE(WIFEXITED(*program.status)) << "status " << *program.status;
        EXPECT_EQ(WEXITSTATUS(*program.status), 128 + SIGTERM);
    }
}

namespace {

// Where no display is reachable at all: no X server, no Wayland compositor,
// no framebuffer (classic SDL reads SDL_FBDEV for its device), nothing
// that the user named. A console's DRM device cannot be hidden from SDL 2
// that way, so a machine with one skips these cases.
bool consoleDisplayReachable() {
    return ::access("/dev/dri", F_OK) == 0;
}

std::unique_ptr<EnvironmentChange> noDisplayAnywhere(const char* terminalType) {
    return std::unique_ptr<EnvironmentChange>(new EnvironmentChange({
        {"DISPLAY", nullptr},
        {"WAYLAND_DISPLAY", nullptr},
        {"XDG_RUNTIME_DIR", nullptr},
        {"SDL_FBDEV", "/nonexistent/fb0"},
        {"CACA_DRIVER", nullptr},
        {"TERM", terminalType},
    }));
}

// The lines on standard error end with the one SDL failure line; a library
// may write lines of its own before it.
void expectTheSdlFailureLineLast(const std::string& errors) {
    ASSERT_FALSE(errors.empty());
    EXPECT_EQ(errors.back(), '\n') << errors;
    const std::size_t lastLine = errors.rfind('\n', errors.size() - 2) + 1;  // npos + 1 is 0
    EXPECT_EQ(errors.compare(lastLine, 16, "SDL_Init failed:"), 0) << errors;
}

}  // namespace

// Without any display, SDL falls back on a driver that shows nobody anything:
// classic SDL on caca, which pours escape codes into standard output (or,
// with TERM unset, lets ncurses end the process with a line of its own), and
// SDL 2 on offscreen, which draws into memory. The start fails instead, as a
// failed SDL_Init does: status 1, the SDL failure line, nothing on standard
// output.
TEST(CarelessStart, WithoutAnyDisplayTheStartFailsWithTheSdlFailureLine) {
    if (consoleDisplayReachable()) GTEST_SKIP() << "SDL 2 could find a display on /dev/dri here";
    ScratchFolder folder;
    const std::string rom = folder.write("calls.ch8", callingRom);
    for (const char* terminalType : {"xterm", static_cast<const char*>(nullptr)}) {
        SCOPED_TRACE(terminalType != nullptr ? "TERM=xterm" : "TERM unset");
        const auto environment = noDisplayAnywhere(terminalType);
        Program program({rom}, folder.path(), nullptr);
        ASSERT_TRUE(program.started());
        EXPECT_EQ(program.waitForExit(), 1) << program.standardError().substr(0, 2000);
        expectTheSdlFailureLineLast(program.standardError());
        EXPECT_EQ(program.standardOutput(), "");
    }
}

// On a terminal, caca can draw, but not without a terminal type: ncurses
// would end the process from inside SDL_Init.
TEST(CarelessStart, OnATerminalWithoutTermTheStartFailsWithTheSdlFailureLine) {
    if (consoleDisplayReachable()) GTEST_SKIP() << "SDL 2 could find a display on /dev/dri here";
    const int terminal = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (terminal < 0 || ::grantpt(terminal) != 0 || ::unlockpt(terminal) != 0) GTEST_SKIP() << "no pseudo-terminal";
    struct Closer {
        int fd;
        ~Closer() { ::close(fd); }
    } closeTerminal{terminal};
    const int screen = ::open(::ptsname(terminal), O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (screen < 0) GTEST_SKIP() << "no pseudo-terminal: " << ::ptsname(terminal);
    ScratchFolder folder;
    const std::string rom = folder.write("calls.ch8", callingRom);
    const auto environment = noDisplayAnywhere(nullptr);
    Pipe error;
    ASSERT_GE(error.readEnd, 0);
    Child program(startVelmora({rom}, folder.path(), error.writeEnd, nullptr, screen));
    error.closeWriteEnd();
    ::close(screen);
    ASSERT_GT(program.pid, 0);

    std::string errors;
    ASSERT_TRUE(sleepUntil([&] {
        errors += error.drain();
        return program.ended();
    }, Clock::now() + patience)) << "still running";
    errors += error.drain();
    ASSERT_TRUE(WIFEXITED(*program.status)) << "status " << *program.status;
    EXPECT_EQ(WEXITSTATUS(*program.status), 1);
    expectTheSdlFailureLineLast(errors);
}
