// A stop that the main loop cannot honour, because a call into SDL does not
// come back, ends the program all the same within the bound, after giving
// back what SDL changed on the terminal. Here caca draws into a terminal
// whose reader has stopped reading: the terminal's buffer fills and the next
// frame's write waits for ever, retried after every signal. (The same with
// an X server that stops answering: StuckStopWindowTest.cpp.)
#include <gtest/gtest.h>

#include <signal.h>
#include <stdlib.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <string>
#include <thread>

#include "../ScopedEnvironment.h"
#include "ProgramRun.h"
#include "PseudoTerminal.h"
#include "ScratchDirectory.h"
#include "StopBound.h"

namespace {

// Draws the font's 0 for ever, so every instruction pair shows a frame.
const std::string drawingRom = std::string("\xD0\x15"   // 200: draw 5 rows of I = 0 (the font's 0) at (V0, V1)
                                           "\x12\x00",  // 202: jump to 200
                                           4);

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
    ASSERT_EQ(::tcgetattr(terminal.screen, &during), 0);
    ASSERT_FALSE(sameModes(during, before)) << "caca did not take the terminal";
    ASSERT_TRUE(terminal.fillsUp(Clock::now() + patience)) << "the terminal never filled";

    const auto stop = Clock::now();
    program.sendSignal(SIGTERM);
    EXPECT_EQ(program.waitForExit(), 128 + SIGTERM) << program.standardError();
    EXPECT_LT(Clock::now() - stop, honourLimit + lateness);
    termios after;
    ASSERT_EQ(::tcgetattr(terminal.screen, &after), 0);
    EXPECT_TRUE(sameModes(after, before)) << "the terminal's modes were not given back";
}
