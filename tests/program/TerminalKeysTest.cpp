// Classic SDL's caca driver draws the window as text art into the terminal
// and takes its keys from that terminal: what is typed there is what is
// typed into the window. Escape quits; the key Ctrl+C holds no key and ends
// nothing. Nor could it send a signal from the program's controlling
// terminal: ncurses' raw mode turns the terminal's signal keys off (this
// terminal is no controlling one, so its modes show it). sdl12-compat has
// no caca driver.
#include <gtest/gtest.h>

#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <optional>
#include <string>
#include <thread>

#include "ProgramRoms.h"
#include "ProgramRun.h"
#include "PseudoTerminal.h"
#include "ScratchDirectory.h"

TEST(TerminalKeys, UnderCacaEscapeTypedInTheTerminalQuitsAndCtrlCEndsNothing) {
    Terminal terminal;
    if (terminal.screen < 0) GTEST_SKIP() << "no pseudo-terminal";
    ScratchDirectory directory;
    const std::string rom = directory.write("calls.ch8", callingRom);
    Program program({rom}, directory.path(),
                    ProgramOptions()
                        .display({{"TERM", "xterm"}, {"CACA_DRIVER", std::nullopt}})
                        .videoDriver("caca")
                        .standardInput(Stream::descriptor(terminal.screen))
                        .standardOutput(Stream::descriptor(terminal.screen)));
    ASSERT_TRUE(program.started());

    const std::size_t drawn = terminal.readFor(std::chrono::milliseconds(500));
    if (drawn == 0 && program.waitForExit() == 1 && program.standardError().find("SDL_Init failed") == 0) {
        GTEST_SKIP() << "no caca driver in this SDL: " << program.standardError();
    }
    ASSERT_GT(drawn, 0u) << program.standardError().substr(0, 2000);
    termios modes;
    EXPECT_TRUE(sleepUntil([&] { return ::tcgetattr(terminal.screen, &modes) == 0 && (modes.c_lflag & ISIG) == 0; },
                           Clock::now() + patience))
        << "the terminal's Ctrl+C and Ctrl+\\ still send signals";

    ASSERT_EQ(::write(terminal.reader, "\x03", 1), 1);  // Ctrl+C
    terminal.readFor(std::chrono::milliseconds(500));
    ASSERT_TRUE(program.running()) << "Ctrl+C typed in the terminal ended the program";

    ASSERT_EQ(::write(terminal.reader, "\x1b", 1), 1);  // Escape
    const auto end = Clock::now() + patience;
    while (program.running() && Clock::now() < end) terminal.readFor(std::chrono::milliseconds(50));
    EXPECT_EQ(program.waitForExit(), 0) << "Escape did not quit";
}
