// A stop that the main loop cannot honour, because a call into SDL does not
// come back, ends the program all the same within the bound, after giving
// back what SDL changed on the terminal. Here caca draws into a terminal
// whose reader has stopped reading: the terminal's buffer fills and the next
// frame's write waits for ever, retried after every signal; or caca draws
// from a background job, which the terminal stops. (The same with an X
// server that stops answering: StuckStopWindowTest.cpp.) Then the clock that
// bounds a stop: only its own expiry ends the program, and two stops pending
// at once count in the order the system hands them over.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <stdlib.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>

#include "../ScopedEnvironment.h"
#include "NoDisplay.h"
#include "ProcessState.h"
#include "ProgramRoms.h"
#include "ProgramRun.h"
#include "PseudoTerminal.h"
#include "ScratchDirectory.h"
#include "StopBound.h"
#include "TerminalJob.h"

namespace {

// Draws the font's 0 for ever, so every instruction pair shows a frame.
const std::string drawingRom = std::string("\xD0\x15"   // 200: draw 5 rows of I = 0 (the font's 0) at (V0, V1)
                                           "\x12\x00",  // 202: jump to 200
                                           4);

// What the terminal holds for its reader now.
std::string readWaiting(int reader) {
    std::string text;
    char buffer[65536];
    for (ssize_t n; (n = ::read(reader, buffer, sizeof buffer)) > 0;) text.append(buffer, static_cast<std::size_t>(n));
    return text;
}

// A capability of the xterm entry, as ncurses' own tput gives it.
std::string xtermCapability(const std::string& arguments) {
    std::string text;
    if (FILE* tput = ::popen(("tput -Txterm " + arguments + " 2>/dev/null").c_str(), "r")) {
        for (int c; (c = std::fgetc(tput)) != EOF;) text += static_cast<char>(c);
        ::pclose(tput);
    }
    return text;
}

bool sameModes(const termios& a, const termios& b) {
    return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_cflag == b.c_cflag && a.c_lflag == b.c_lflag &&
           std::memcmp(a.c_cc, b.c_cc, sizeof a.c_cc) == 0;
}

}  // namespace

TEST(StuckStop, CacaOnAFullTerminalEndsWithinTheBoundAndGetsItsModesBack) {
    Terminal terminal;
    if (terminal.screen < 0) GTEST_SKIP() << "no pseudo-terminal";
    termios before;
    ASSERT_EQ(::tcgetattr(terminal.screen, &before), 0);
    ScopedEnvironment environment;
    environment.set("TERM", "xterm");
    environment.clear("CACA_DRIVER");
    ScratchDirectory directory;
    const std::string rom = directory.write("draws.ch8", drawingRom);
    Program program({rom}, directory.path(),
                    ProgramOptions().videoDriver("caca").standardOutput(Stream::descriptor(terminal.screen)));
    ASSERT_TRUE(program.started());

    const std::size_t drawn = terminal.readFor(std::chrono::milliseconds(500));
    if (drawn == 0 && program.waitForExit() == 1 && program.standardError().find("SDL_Init failed") == 0) {
        GTEST_SKIP() << "no caca driver in this SDL: " << program.standardError();
    }
    ASSERT_GT(drawn, 0u) << program.standardError();
    termios during;
    ASSERT_TRUE(sleepUntil([&] { return ::tcgetattr(terminal.screen, &during) == 0 && !sameModes(during, before); },
                           Clock::now() + patience))
        << "caca did not take the terminal";
    ASSERT_TRUE(terminal.fillsUp(Clock::now() + patience)) << "the terminal never filled";

    const auto stop = Clock::now();
    program.sendSignal(SIGTERM);
    EXPECT_EQ(program.waitForExit(), 128 + SIGTERM) << program.standardError();
    EXPECT_LT(Clock::now() - stop, honourLimit + lateness);
    termios after;
    ASSERT_EQ(::tcgetattr(terminal.screen, &after), 0);
    EXPECT_TRUE(sameModes(after, before)) << "the terminal's modes were not given back";
    // And what ncurses sent is undone as its endwin undoes it: mouse
    // reporting off, the cursor shown, the normal screen.
    const std::string afterwards = readWaiting(terminal.reader);
    for (const std::string capability : {"XM 0", "cnorm", "rmcup"}) {
        const std::string undo = xtermCapability(capability);
        ASSERT_FALSE(undo.empty()) << "tput knows no " << capability;
        EXPECT_NE(afterwards.find(undo), std::string::npos) << capability << " not sent; the terminal got: "
                                                            << afterwards.substr(0, 400);
    }
}

// A background job that names caca is stopped by the terminal (SIGTTOU) as
// ncurses takes it. "kill %1" sends SIGTERM and then SIGCONT to the job:
// the way out must not be stopped the same way again.
TEST(StuckStop, ABackgroundJobThatNamedCacaEndsWithinTheBound) {
    if (consoleDisplayReachable()) GTEST_SKIP() << "SDL 2 could find a display on /dev/dri here";
    ScopedEnvironment environment;
    hideEveryDisplay(environment, "xterm");
    ScratchDirectory directory;
    const std::string rom = directory.write("draws.ch8", drawingRom);
    TerminalJob job(rom, directory.path(), true, "caca");
    ASSERT_TRUE(job.started()) << "no pseudo-terminal session";
    const auto settled = [&] {
        const char state = processState(job.id());
        return state == 'T' || state == 'Z' || state == 0;
    };
    sleepUntil(settled, Clock::now() + patience);
    if (processState(job.id()) != 'T') {
        job.waitForEnd(Clock::now() + patience);
        if (job.standardError().find("SDL_Init failed") == 0) GTEST_SKIP() << "no caca: " << job.standardError();
        FAIL() << "the terminal did not stop the background job: " << job.standardError();
    }

    const auto stop = Clock::now();
    job.sendSignal(SIGTERM);
    ::kill(-::getpgid(job.id()), SIGCONT);  // the job's whole group, which the terminal stopped
    const std::optional<int> status = job.waitForEnd(stop + honourLimit + lateness);
    ASSERT_TRUE(status.has_value()) << "still running (state " << processState(job.id()) << ")";
    EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 128 + SIGTERM) << "status " << *status;
}

// A launcher that starts the program with SIGRTMIN blocked and already
// pending, as a careless one can; standard error goes to the file.
pid_t startWithTheClockSignalPending(const std::string& directory, const std::string& errors) {
    const pid_t pid = forkTiedChild();
    if (pid != 0) return pid;
    sigset_t clockSignal;
    sigemptyset(&clockSignal);
    sigaddset(&clockSignal, SIGRTMIN);
    ::sigprocmask(SIG_BLOCK, &clockSignal, nullptr);
    ::signal(SIGRTMIN, SIG_DFL);
    ::raise(SIGRTMIN);
    redirect(STDERR_FILENO, errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC);
    if (::chdir(directory.c_str()) != 0) ::_exit(126);
    applyEnvironment({{"SDL_VIDEODRIVER", "dummy"}, {"SDL_AUDIODRIVER", "dummy"}});
    execute({VELMORA_BINARY});
}

// The clock raises the first real-time signal. The same number sent by
// another process, or left pending by a launcher, is no stop.
TEST(StuckStop, TheClocksSignalFromOutsideEndsNothing) {
    ScratchDirectory directory;
    directory.write("test.rom", announcingRom);
    directory.write("test", "");  // its key mapping file: every line is the ROM's
    {
        SCOPED_TRACE("sent while the program runs");
        Program program({}, directory.path());
        ASSERT_TRUE(program.waitForText(unknownCallLine)) << program.standardError();
        program.sendSignal(SIGRTMIN);
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        ASSERT_TRUE(program.running()) << "ended by SIGRTMIN, status " << program.endStatus().value_or(-1);
        program.sendSignal(SIGTERM);
        EXPECT_EQ(program.waitForExit(), 128 + SIGTERM);
        EXPECT_EQ(program.standardError(), unknownCallLine);
    }
    {
        SCOPED_TRACE("pending when the program starts");
        const std::string errors = directory.file("errors");
        const pid_t pid = startWithTheClockSignalPending(directory.path(), errors);
        ASSERT_GT(pid, 0);
        // The machine's first line comes after the program has let the
        // pending signal in; taken for a stop, it would end the program
        // within a few steps more.
        int raw = -1;
        bool ended = false;
        const auto lineOrEnd = [&] {
            ended = ended || ::waitpid(pid, &raw, WNOHANG) == pid;
            std::ifstream file(errors);
            const std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
            return ended || text.find(unknownCallLine) != std::string::npos;
        };
        EXPECT_TRUE(sleepUntil(lineOrEnd, Clock::now() + patience)) << "the machine never ran";
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        ended = ended || ::waitpid(pid, &raw, WNOHANG) == pid;
        if (!ended) ::kill(pid, SIGTERM);
        if (!ended) sleepUntil([&] { return ::waitpid(pid, &raw, WNOHANG) == pid; }, Clock::now() + patience);
        EXPECT_FALSE(ended) << "ended by the pending SIGRTMIN, status " << raw;
        EXPECT_TRUE(WIFEXITED(raw) && WEXITSTATUS(raw) == 128 + SIGTERM) << "status " << raw;
        if (raw == -1) killChild(pid);
    }
}

// SIGTERM and then SIGHUP sent to a stopped program are both pending when it
// goes on; the system hands over the lower number first, and that is the
// first stop taken.
TEST(StuckStop, OfTwoStopsPendingTogetherTheOneTakenFirstCounts) {
    ScratchDirectory directory;
    directory.write("test.rom", announcingRom);
    Program program({}, directory.path());
    ASSERT_TRUE(program.waitForText(unknownCallLine)) << program.standardError();
    program.sendSignal(SIGSTOP);
    ASSERT_TRUE(sleepUntil([&] { return processState(program.id()) == 'T'; }, Clock::now() + patience));
    program.sendSignal(SIGTERM);
    program.sendSignal(SIGHUP);
    program.sendSignal(SIGCONT);
    EXPECT_EQ(program.waitForExit(), 128 + SIGHUP);
}
