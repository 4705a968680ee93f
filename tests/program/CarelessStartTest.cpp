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
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "NoDisplay.h"
#include "ProcessState.h"
#include "ProgramRoms.h"
#include "ProgramRun.h"
#include "PseudoTerminal.h"
#include "ScratchDirectory.h"

// A joystick device that never runs dry held classic SDL inside
// SDL_PollEvent for ever: no instruction ran and SIGTERM went unnoticed. Each
// entry that is no input device is left out with a line of its own; the
// program runs, and a stop ends it as always.
TEST(CarelessStart, JoystickDevicesThatAreNoInputDevicesAreLeftOut) {
    ScratchDirectory directory;
    const std::string rom = directory.write("game.ch8", announcingRom);
    const std::string regular = directory.write("buttons", "not a device");
    const std::string missing = directory.file("js7");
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
        ScopedEnvironment joystick;
        joystick.set("SDL_JOYSTICK_DEVICE", c.variable.c_str());
        Program program({rom}, directory.path());
        ASSERT_TRUE(program.started());
        ASSERT_TRUE(program.waitForText(unknownCallLine)) << program.standardError();
        program.sendSignal(SIGTERM);
        EXPECT_EQ(program.waitForExit(), 128 + SIGTERM) << "the stop was not noticed";
        std::string expected;
        for (const std::string& warning : c.warnings) expected += warning;
        EXPECT_EQ(program.standardError(), expected + noKeyMappingLine + unknownCallLine);
    }
}

// The name of the key mapping file swapped between a regular file and a FIFO
// as fast as the system renames: a program that checks the name and then
// opens it finds the FIFO in the open about one start in four, and waits
// there for a writer. Every start must reach its first instruction.
TEST(CarelessStart, AKeyMappingFileSwappedForAFifoNeverHoldsStartUp) {
    ScratchDirectory directory;
    const std::string rom = directory.write("game.ch8", announcingRom);
    directory.write("game", "3=5\n");
    const std::string fifo = directory.file("swap");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);

    std::atomic<bool> swapping{true};
    std::atomic<long> swaps{0};
    std::thread swapper([&] {
        const std::string name = directory.file("game");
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
    for (int k = 0; k < starts; ++k) programs.push_back(std::make_unique<Program>(std::vector<std::string>{rom}, directory.path()));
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
    ScratchDirectory directory;
    const std::string rom = directory.write("calls.ch8", callingRom);
    directory.write("calls", "");  // a key mapping file, so that every line is the ROM's
    Pipe error(Pipe::onePage);
    ASSERT_TRUE(error.open());
    ASSERT_EQ(::fcntl(error.writeEnd(), F_SETFL, ::fcntl(error.writeEnd(), F_GETFL) | O_NONBLOCK), 0);
    Program program({rom}, directory.path(), ProgramOptions().standardError(Stream::descriptor(error.writeEnd())));
    error.closeWriteEnd();
    ASSERT_TRUE(program.started());

    const Clock::time_point deadline = Clock::now() + patience;
    // The reader stalls: the pipe fills until a line no longer fits.
    const int roomForALine = error.capacity() - static_cast<int>(unknownCallLine.size());
    ASSERT_TRUE(sleepUntil([&] { return !program.running() || error.bytesHeld() > roomForALine; }, deadline))
        << "the pipe never filled";
    ASSERT_TRUE(program.running());
    // Long past the program's own wait for room (100 ms): its writes fail now.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    const std::string beforeTheStallEnded = error.drain();
    EXPECT_EQ(occurrences(beforeTheStallEnded, unknownCallLine) * unknownCallLine.size(), beforeTheStallEnded.size())
        << "lines were cut";

    // The reader is back.
    std::string after;
    ASSERT_TRUE(sleepUntil([&] {
        after += error.drain();
        return !program.running() || occurrences(after, unknownCallLine) >= 10;
    }, deadline)) << "no line came after the stall: " << after.size() << " bytes";
    EXPECT_TRUE(program.running());
    EXPECT_EQ(occurrences(after, unknownCallLine) * unknownCallLine.size(), after.size()) << "lines were cut";
}

namespace {

// True once the process waits in a write to its standard error; nothing
// when the system does not show it.
std::optional<bool> writingToStandardError(pid_t pid) {
    const std::optional<SystemCall> call = sleepingSystemCall(pid);
    if (!call) return std::nullopt;
    return call->number == SYS_write && call->firstArgument == STDERR_FILENO;
}

}  // namespace

// A start-up that fails writes its reason on standard error. Where that is a
// pipe whose reader has stopped reading, the write waits; a stop signal then
// must end the program as a stop (128 + its number), not as the failure.
TEST(CarelessStart, AStopWhileAFailedStartWaitsOnStandardErrorEndsAsAStop) {
    ScratchDirectory directory;
    const std::string rom = directory.write("calls.ch8", callingRom);
    const struct {
        const char* name;
        std::string argument;
        const char* videoDriver;
    } cases[] = {
        {"a missing ROM", directory.file("missing.ch8"), "dummy"},
        {"a video driver that cannot start", rom, "nonexistent"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Pipe error(Pipe::onePage);
        ASSERT_TRUE(error.open());
        error.fill();
        Program program({c.argument}, directory.path(), ProgramOptions().videoDriver(c.videoDriver)
                                                         .standardError(Stream::descriptor(error.writeEnd())));
        error.closeWriteEnd();
        ASSERT_TRUE(program.started());

        const Clock::time_point deadline = Clock::now() + patience;
        bool shown = true;
        ASSERT_TRUE(sleepUntil([&] {
            const std::optional<bool> writing = writingToStandardError(program.id());
            shown = writing.has_value();
            return !shown || *writing || !program.running();
        }, deadline)) << "the program never wrote its failure";
        if (!shown) GTEST_SKIP() << "/proc/PID/syscall shows nothing here";
        ASSERT_TRUE(program.running()) << "ended with status " << *program.endStatus();

        program.sendSignal(SIGTERM);
        // Reads on, so that nothing the program still writes can hold it.
        ASSERT_TRUE(sleepUntil([&] {
            error.drain();
            return !program.running();
        }, deadline)) << "the stop did not end the program";
        const int status = *program.endStatus();
        ASSERT_TRUE(WIFEXITED(status)) << "status " << status;
        EXPECT_EQ(WEXITSTATUS(status), 128 + SIGTERM);
    }
}

namespace {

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
    ScratchDirectory directory;
    const std::string rom = directory.write("calls.ch8", callingRom);
    for (const char* terminalType : {"xterm", static_cast<const char*>(nullptr)}) {
        SCOPED_TRACE(terminalType != nullptr ? "TERM=xterm" : "TERM unset");
        ScopedEnvironment environment;
        hideEveryDisplay(environment, terminalType);
        Program program({rom}, directory.path(), ProgramOptions().videoDriver(nullptr));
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
    Terminal terminal;
    if (terminal.screen < 0) GTEST_SKIP() << "no pseudo-terminal";
    ScratchDirectory directory;
    const std::string rom = directory.write("calls.ch8", callingRom);
    ScopedEnvironment environment;
    hideEveryDisplay(environment, nullptr);
    Program program({rom}, directory.path(),
                    ProgramOptions().videoDriver(nullptr).standardOutput(Stream::descriptor(terminal.screen)));
    ASSERT_TRUE(program.started());

    const std::optional<int> status = program.waitForEnd();
    ASSERT_TRUE(status.has_value()) << "still running";
    ASSERT_TRUE(WIFEXITED(*status)) << "status " << *status;
    EXPECT_EQ(WEXITSTATUS(*status), 1);
    expectTheSdlFailureLineLast(program.standardError());
}
