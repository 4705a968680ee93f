// The built program as a user starts it, on SDL's dummy video driver: what
// it writes on standard error and how it ends when it cannot start, and the
// ROM it picks and loads when it can. A running program never ends by
// itself, so those tests stop it once the expected line has appeared.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <vector>

#include "TestSupport.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr auto patience = std::chrono::seconds(10);  // only reached when something is wrong

// The program running in a child process, its standard error and standard
// output read through pipes.
class Program {
public:
    Program(const std::vector<std::string>& arguments, const std::string& folder,
            const char* videoDriver = "dummy") {
        // Only the child's copies on its standard error and output stay open.
        int errorEnds[2], outputEnds[2];
        if (::pipe2(errorEnds, O_CLOEXEC) != 0) return;
        if (::pipe2(outputEnds, O_CLOEXEC) != 0) {
            ::close(errorEnds[0]);
            ::close(errorEnds[1]);
            return;
        }
        pid = startVelmora(arguments, folder, errorEnds[1], videoDriver, outputEnds[1]);
        ::close(errorEnds[1]);
        ::close(outputEnds[1]);
        stderrPipe = errorEnds[0];
        stdoutPipe = outputEnds[0];
    }

    ~Program() {
        stop();
        if (stderrPipe >= 0) ::close(stderrPipe);
        if (stdoutPipe >= 0) ::close(stdoutPipe);
    }

    bool started() const { return pid > 0; }

    // Reads standard error until it holds the text, the program closes it, or
    // the deadline passes. True when the text arrived.
    bool waitForText(const std::string& text) {
        const auto deadline = Clock::now() + patience;
        while (stderrText.find(text) == std::string::npos) {
            if (!readSome(deadline)) return false;
        }
        return true;
    }

    // Reads standard error to its end and waits for the exit; the exit
    // status, or -1 when the program did not end in time or was killed.
    int waitForExit() {
        const auto deadline = Clock::now() + patience;
        while (readSome(deadline)) {
        }
        int status = 0;
        while (::waitpid(pid, &status, WNOHANG) == 0) {
            if (Clock::now() >= deadline) return -1;
            ::poll(nullptr, 0, 1);
        }
        pid = -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    void sendSignal(int signalNumber) {
        if (pid > 0) ::kill(pid, signalNumber);
    }

    bool stillRunning() {
        if (pid <= 0) return false;
        if (::waitpid(pid, nullptr, WNOHANG) == 0) return true;
        pid = -1;  // ended and collected
        return false;
    }

    // Kills the program and collects the rest of what it wrote.
    void stop() {
        if (pid <= 0) return;
        ::kill(pid, SIGKILL);
        ::waitpid(pid, nullptr, 0);
        pid = -1;
        while (readSome(Clock::now() + std::chrono::seconds(1))) {
        }
    }

    const std::string& standardError() const { return stderrText; }

    // Everything written on standard output, once the program has ended (the
    // texts it writes there fit into the pipe, so it never waits for a reader).
    std::string standardOutput() {
        std::string text;
        while (readSome(stdoutPipe, text, Clock::now() + patience)) {
        }
        return text;
    }

private:
    bool readSome(Clock::time_point deadline) { return readSome(stderrPipe, stderrText, deadline); }

    // False at the end of the stream or at the deadline.
    static bool readSome(int pipe, std::string& text, Clock::time_point deadline) {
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

    pid_t pid = -1;
    int stderrPipe = -1;
    int stdoutPipe = -1;
    std::string stderrText;
};

std::size_t occurrences(const std::string& text, const std::string& part) {
    std::size_t count = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++count;
    return count;
}

}  // namespace

TEST(Program, AMissingRomIsABadFile) {
    ScratchFolder folder;
    Program program({folder.file("missing.rom")}, folder.path());
    ASSERT_TRUE(program.started());
    EXPECT_EQ(program.waitForExit(), 1);
    EXPECT_EQ(program.standardError(), "bad file\n");
}

TEST(Program, AVideoSystemThatCannotStartIsReportedInOneLine) {
    ScratchFolder folder;
    const std::string rom = folder.write("loop.rom", std::string("\x12\x00", 2));
    Program program({rom}, folder.path(), "nonexistent");
    ASSERT_TRUE(program.started());
    EXPECT_EQ(program.waitForExit(), 1);
    const std::string& text = program.standardError();
    EXPECT_EQ(text.rfind("SDL_Init failed: ", 0), 0u) << text;
    EXPECT_EQ(occurrences(text, "\n"), 1u) << text;
    EXPECT_EQ(text.back(), '\n');
}

TEST(Program, ARomLongerThanMemoryIsLoadedWithOneWarning) {
    ScratchFolder folder;
    std::string bytes(4000, '\0');
    bytes[0] = '\x12';  // 200: jump to 200, quietly forever
    bytes[1] = '\x00';
    const std::string rom = folder.write("long.rom", bytes);
    const std::string warning = "ROM is longer than 3584 bytes; only the first 3584 were loaded\n";

    Program program({rom}, folder.path());
    ASSERT_TRUE(program.started());
    ASSERT_TRUE(program.waitForText(warning)) << program.standardError();
    EXPECT_TRUE(program.stillRunning()) << "the program ended instead of running the ROM";
    program.stop();
    EXPECT_EQ(program.standardError(), warning);
}

// The first instruction, 0123, is unknown, so its diagnostic shows that
// "test.rom" from the working directory was loaded and run.
TEST(Program, WithoutAnArgumentTestRomInTheWorkingFolderRuns) {
    ScratchFolder folder;
    folder.write("test.rom", std::string("\x01\x23"    // 200: unknown system instruction
                                         "\x12\x02",   // 202: jump to 202, quietly forever
                                         4));
    Program program({}, folder.path());
    ASSERT_TRUE(program.started());
    EXPECT_TRUE(program.waitForText("Opcode 123 is unknown or not emulated\n")) << program.standardError();
}

// Ctrl+C and a launcher's SIGTERM end the program like a quit, not a crash.
TEST(Program, StopSignalsEndTheProgramCleanly) {
    const int signalNumbers[] = {SIGINT, SIGTERM};
    for (const int signalNumber : signalNumbers) {
        SCOPED_TRACE(signalNumber);
        ScratchFolder folder;
        folder.write("test.rom", std::string("\x01\x23"    // 200: unknown, reported once
                                             "\x12\x02",   // 202: jump to 202, quietly forever
                                             4));
        Program program({}, folder.path());
        ASSERT_TRUE(program.started());
        ASSERT_TRUE(program.waitForText("Opcode 123 is unknown or not emulated\n")) << program.standardError();
        program.sendSignal(signalNumber);
        EXPECT_EQ(program.waitForExit(), 128 + signalNumber);
    }
}

// "--help", "-h" and "--version" as the one and only argument answer on
// standard output. The video driver cannot start, so an answer that started
// SDL would end with status 1 instead.
TEST(Program, TheOneArgumentHelpOrVersionIsAnsweredWithoutStartingSdl) {
    const std::string usageStart = "Usage: velmora [ROM]\n";
    const struct {
        const char* argument;
        std::string expectedStart;
    } cases[] = {
        {"--help", usageStart},
        {"-h", usageStart},
        {"--version", std::string("velmora ") + VELMORA_VERSION + "\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.argument);
        ScratchFolder folder;
        Program program({c.argument}, folder.path(), "nonexistent");
        ASSERT_TRUE(program.started());
        EXPECT_EQ(program.waitForExit(), 0) << program.standardError();
        EXPECT_EQ(program.standardError(), "");
        const std::string output = program.standardOutput();
        EXPECT_EQ(output.rfind(c.expectedStart, 0), 0u) << output;
        if (c.expectedStart == usageStart) EXPECT_NE(output.find("./--help"), std::string::npos) << output;
        else EXPECT_EQ(output, c.expectedStart);
    }
}

// Every other argument list names a ROM as before: the first argument, even
// when it looks like an option. The folder holds ROMs named like the options.
TEST(Program, AnyOtherArgumentListStillNamesTheRom) {
    const std::string unknownCall = "Opcode 123 is unknown or not emulated\n";
    const struct {
        const char* name;
        std::vector<std::string> arguments;
        bool runs;  // else no such file: "bad file" and status 1
    } cases[] = {
        {"the ROM --help through its path", {"./--help"}, true},
        {"--help followed by more", {"--help", "more"}, true},
        {"--version followed by --help", {"--version", "--help"}, true},
        {"-h followed by an empty argument", {"-h", ""}, true},
        {"upper case", {"--HELP"}, false},
        {"a value behind the option", {"--help=1"}, false},
        {"one dash", {"-help"}, false},
        {"a space in front", {" --version"}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ScratchFolder folder;
        for (const char* name : {"--help", "-h", "--version"}) {
            folder.write(name, std::string("\x01\x23"    // 200: unknown system instruction
                                           "\x12\x00",   // 202: jump to 200
                                           4));
        }
        Program program(c.arguments, folder.path());
        ASSERT_TRUE(program.started());
        if (c.runs) {
            EXPECT_TRUE(program.waitForText(unknownCall)) << program.standardError();
            EXPECT_TRUE(program.stillRunning());
            program.stop();
        } else {
            EXPECT_EQ(program.waitForExit(), 1);
            EXPECT_EQ(program.standardError().rfind("bad file\n", 0), 0u) << program.standardError();
        }
        EXPECT_EQ(program.standardOutput(), "");
    }
}

// An answer that cannot be written is no success.
TEST(Program, AnAnswerThatCannotBeWrittenEndsWithStatusOne) {
    ScratchFolder folder;
    const int full = ::open("/dev/full", O_WRONLY | O_CLOEXEC);
    ASSERT_GE(full, 0);
    const pid_t pid = startVelmora({"--help"}, folder.path(), STDERR_FILENO, "nonexistent", full);
    ::close(full);
    ASSERT_GT(pid, 0);
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 1);
}
