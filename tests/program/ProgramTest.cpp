// The built program as a user starts it, on SDL's dummy video driver: what
// it writes on standard error and how it ends when it cannot start, and the
// ROM it picks and loads when it can. A running program never ends by
// itself, so those tests stop it once the expected line has appeared.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "ProgramRoms.h"
#include "ProgramRun.h"
#include "ScratchDirectory.h"

// The first line is exactly "bad file"; the second gives the system's reason.
TEST(Program, AMissingRomIsABadFile) {
    ScratchDirectory directory;
    Program program({directory.file("missing.rom")}, directory.path());
    ASSERT_TRUE(program.started());
    EXPECT_EQ(program.waitForExit(), 1);
    EXPECT_EQ(program.standardError(), "bad file\n" + directory.file("missing.rom") + ": No such file or directory\n");
}

TEST(Program, AVideoSystemThatCannotStartIsReportedInOneLine) {
    ScratchDirectory directory;
    const std::string rom = directory.write("loop.rom", std::string("\x12\x00", 2));
    Program program({rom}, directory.path(), ProgramOptions().videoDriver("nonexistent"));
    ASSERT_TRUE(program.started());
    EXPECT_EQ(program.waitForExit(), 1);
    const std::string& text = program.standardError();
    EXPECT_EQ(text.rfind("SDL_Init failed: ", 0), 0u) << text;
    EXPECT_EQ(occurrences(text, "\n"), 1u) << text;
    EXPECT_EQ(text.back(), '\n');
}

TEST(Program, ARomLongerThanMemoryIsLoadedWithOneWarning) {
    ScratchDirectory directory;
    std::string bytes(4000, '\0');
    bytes[0] = '\x12';  // 200: jump to 200, quietly forever
    bytes[1] = '\x00';
    const std::string rom = directory.write("long.rom", bytes);
    const std::string warning = "ROM is longer than 3584 bytes; only the first 3584 were loaded\n";

    Program program({rom}, directory.path());
    ASSERT_TRUE(program.started());
    // The mapping file's line comes after the ROM's: wait for both, or a
    // slow start (a sanitizer build) is stopped between them.
    ASSERT_TRUE(program.waitForText(warning + noKeyMappingLine)) << program.standardError();
    EXPECT_TRUE(program.running()) << "the program ended instead of running the ROM";
    program.stop();
    EXPECT_EQ(program.standardError(), warning + noKeyMappingLine);
}

// The first instruction, 0123, is unknown, so its diagnostic shows that
// "test.rom" from the working directory was loaded and run.
TEST(Program, WithoutAnArgumentTestRomInTheWorkingDirectoryRuns) {
    ScratchDirectory directory;
    directory.write("test.rom", announcingRom);
    Program program({}, directory.path());
    ASSERT_TRUE(program.started());
    EXPECT_TRUE(program.waitForText(unknownCallLine)) << program.standardError();
}

// The signals that ask a process to end end the main loop, through SDL_Quit,
// with 128 + the signal's number, like a quit and not like a crash. SIGQUIT is
// among them, although SDL's crash parachute would take it, and so is SIGALRM,
// which one SDL 1.2 ignores and the other leaves to kill the process.
TEST(Program, StopSignalsEndTheProgramCleanly) {
    for (const int signalNumber : {SIGHUP, SIGINT, SIGQUIT, SIGALRM, SIGTERM, SIGUSR1, SIGUSR2}) {
        SCOPED_TRACE(strsignal(signalNumber));
        ScratchDirectory directory;
        directory.write("test.rom", announcingRom);
        Program program({}, directory.path());
        ASSERT_TRUE(program.started());
        ASSERT_TRUE(program.waitForText(unknownCallLine)) << program.standardError();
        program.sendSignal(signalNumber);
        EXPECT_EQ(program.waitForExit(), 128 + signalNumber);
    }
}

namespace {

// How a crash signal ends the program: by the signal (classic SDL's
// parachute raises it again after shutting SDL down; sdl12-compat leaves it
// at its default). Under AddressSanitizer, which takes
// the crash signals before SDL starts, by the sanitizer's report and status 1.
int crashEnd(int signalNumber) {
#if defined(__SANITIZE_ADDRESS__)
    (void)signalNumber;
    return 1;
#else
    return -signalNumber;
#endif
}

}  // namespace

// Each signal is followed by SIGTERM, which shows by its exit status that the
// first one neither ended the program nor was taken for a stop. An ignored
// signal is dropped when it is sent, so the two cannot swap places; a fatal
// one has decided the end by then.
TEST(Program, OtherSignalsAreIgnoredOrLeftToSdl) {
    struct Case {
        int signalNumber;
        std::vector<int> ignoredByTheLauncher;
        int statusOrSignal;  // an exit status, or minus the signal that ended the program
    };
    const Case cases[] = {
        {SIGPIPE, {}, 128 + SIGTERM},   // standard error's reader has gone: writes fail
        {SIGXFSZ, {}, 128 + SIGTERM},   // a file size limit: writes fail
        {SIGHUP, {SIGHUP}, 128 + SIGTERM},                // nohup
        {SIGALRM, {SIGALRM}, 128 + SIGTERM},              // a launcher's choice, kept
        {SIGINT, {SIGINT, SIGQUIT}, 128 + SIGTERM},       // a shell's background job
        {SIGQUIT, {SIGINT, SIGQUIT}, 128 + SIGTERM},
        {SIGSEGV, {}, crashEnd(SIGSEGV)},  // crash signals are left as SDL leaves them: they end the process
        {SIGFPE, {}, crashEnd(SIGFPE)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(strsignal(c.signalNumber));
        ScratchDirectory directory;
        directory.write("test.rom", announcingRom);
        Program program({}, directory.path(), ProgramOptions().ignoring(c.ignoredByTheLauncher));
        ASSERT_TRUE(program.started());
        ASSERT_TRUE(program.waitForText(unknownCallLine)) << program.standardError();
        program.sendSignal(c.signalNumber);
        program.sendSignal(SIGTERM);
        const std::optional<int> status = program.waitForEnd();
        ASSERT_TRUE(status.has_value()) << "still running";
        EXPECT_EQ(WIFEXITED(*status) ? WEXITSTATUS(*status) : -WTERMSIG(*status), c.statusOrSignal);
    }
}

namespace {

// One start of the program that is sent a stop signal a given time after it.
struct EarlyStop {
    int signalNumber;
    std::chrono::milliseconds delay;
    std::unique_ptr<Program> program{};
    Clock::time_point started{};
    Clock::time_point sent{};
    bool signalSent = false;
    std::optional<int> status{};  // once ended by itself
};

// Sends the signal when its time has come, collects the end, and kills a run
// that has not ended long after its signal. True while the run is going.
bool follow(EarlyStop& run) {
    const Clock::time_point now = Clock::now();
    if (!run.signalSent && now - run.started >= run.delay) {
        run.program->sendSignal(run.signalNumber);
        run.signalSent = true;
        run.sent = now;
    }
    if (!run.program->running()) {
        run.status = run.program->endStatus();
        return false;
    }
    if (run.signalSent && now - run.sent > patience) {
        run.program->stop();
        return false;  // not ended: the stop was lost
    }
    return true;
}

}  // namespace

// SDL replaces a default SIGINT or SIGTERM handler with its own when it starts,
// and that one only queues a window-close request, which the machine ignores.
// So a stop signal at any moment of start-up must still end the program: each
// of SIGINT and SIGTERM at every millisecond from 0 to 200 ms after the start,
// in starts that run side by side. Before the program's own handlers are in
// place (before exec, in the dynamic loader) the signal's default action ends
// the process, which is no lost stop either.
TEST(Program, AStopSignalAtAnyMomentOfStartUpEndsTheProgram) {
    ScratchDirectory directory;
    directory.write("test.rom", std::string("\x12\x00", 2));  // 200: jump to 200, quietly forever
    const ProgramOptions quiet = ProgramOptions().standardError(Stream::discarded()).standardOutput(Stream::discarded());
    std::vector<EarlyStop> runs;
    for (int ms = 0; ms <= 200; ++ms) {
        for (const int signalNumber : {SIGINT, SIGTERM}) runs.push_back({signalNumber, std::chrono::milliseconds(ms)});
    }

    constexpr std::size_t sideBySide = 16;
    std::vector<EarlyStop*> going;
    for (std::size_t next = 0; next < runs.size() || !going.empty();) {
        while (going.size() < sideBySide && next < runs.size()) {
            EarlyStop& run = runs[next++];
            run.started = Clock::now();
            run.program = std::make_unique<Program>(std::vector<std::string>{}, directory.path(), quiet);
            ASSERT_TRUE(run.program->started());
            going.push_back(&run);
        }
        going.erase(std::remove_if(going.begin(), going.end(), [](EarlyStop* run) { return !follow(*run); }),
                    going.end());
        std::this_thread::sleep_for(std::chrono::microseconds(100));
    }

    for (const EarlyStop& run : runs) {
        SCOPED_TRACE(std::string(strsignal(run.signalNumber)) + " after " + std::to_string(run.delay.count()) + " ms");
        ASSERT_TRUE(run.status.has_value()) << "still running: the stop was lost";
        const int status = *run.status;
        const bool stopped = WIFEXITED(status) && WEXITSTATUS(status) == 128 + run.signalNumber;
        const bool killedByIt = WIFSIGNALED(status) && WTERMSIG(status) == run.signalNumber;
        EXPECT_TRUE(stopped || killedByIt) << "status " << status;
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
    // The GNU conventions: where to report bugs and the home page after the
    // usage; copyright, licence and warranty after the version.
    const char* usageEnd = "\nReport bugs to: developers@velmora.org\n";
    const char* versionNotice = "Copyright (C) 2026 The Velmora developers\n"
                                "License: MIT (Debian calls it Expat) <https://opensource.org/licenses/MIT>\n"
                                "This is free software: you are free to change and redistribute it.\n"
                                "There is NO WARRANTY, to the extent permitted by law.\n";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.argument);
        ScratchDirectory directory;
        Program program({c.argument}, directory.path(), ProgramOptions().videoDriver("nonexistent"));
        ASSERT_TRUE(program.started());
        EXPECT_EQ(program.waitForExit(), 0) << program.standardError();
        EXPECT_EQ(program.standardError(), "");
        const std::string output = program.standardOutput();
        EXPECT_EQ(output.rfind(c.expectedStart, 0), 0u) << output;
        if (c.expectedStart == usageStart) {
            EXPECT_NE(output.find("./--help"), std::string::npos) << output;
            EXPECT_EQ(output.find("folder"), std::string::npos) << output;
            ASSERT_GE(output.size(), std::strlen(usageEnd));
            EXPECT_EQ(output.substr(output.size() - std::strlen(usageEnd)), usageEnd);
        } else {
            EXPECT_EQ(output, c.expectedStart + versionNotice);
        }
    }
}

// Every other argument list names a ROM as before: the first argument, even
// when it looks like an option. The directory holds ROMs named like the
// options.
TEST(Program, AnyOtherArgumentListStillNamesTheRom) {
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
        ScratchDirectory directory;
        for (const char* name : {"--help", "-h", "--version"}) directory.write(name, callingRom);
        Program program(c.arguments, directory.path());
        ASSERT_TRUE(program.started());
        if (c.runs) {
            EXPECT_TRUE(program.waitForText(unknownCallLine)) << program.standardError();
            EXPECT_TRUE(program.running());
            program.stop();
        } else {
            EXPECT_EQ(program.waitForExit(), 1);
            EXPECT_EQ(program.standardError().rfind("bad file\n", 0), 0u) << program.standardError();
        }
        EXPECT_EQ(program.standardOutput(), "");
    }
}

// An answer that cannot be written is no success, and says why.
TEST(Program, AnAnswerThatCannotBeWrittenEndsWithStatusOne) {
    for (const char* argument : {"--help", "--version"}) {
        SCOPED_TRACE(argument);
        ScratchDirectory directory;
        const int full = ::open("/dev/full", O_WRONLY | O_CLOEXEC);
        ASSERT_GE(full, 0);
        const std::string errors = directory.file("errors");
        Program program({argument}, directory.path(), ProgramOptions().videoDriver("nonexistent")
                                                        .standardError(Stream::file(errors))
                                                        .standardOutput(Stream::descriptor(full)));
        ::close(full);
        ASSERT_TRUE(program.started());
        EXPECT_EQ(program.waitForExit(), 1);
        EXPECT_EQ(program.standardError(), "velmora: write error: No space left on device\n");
    }
}
