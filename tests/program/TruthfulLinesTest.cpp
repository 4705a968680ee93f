// Lines of the built program that must say what really happened, and stay
// one line: why no display was found (a background job on the terminal, a
// TERM without a description, an empty CACA_DRIVER, an X display that could
// not be opened), SDL's own error text, names holding C1 controls, and a key
// mapping file that is no regular file. The cases that need a terminal run
// the program as a job of a terminal session of its own, on a
// pseudo-terminal, as a shell with job control runs it.
//
// Classic SDL falls back on caca where there is no display, sdl12-compat on
// offscreen: where the two differ, each case says what each one gives.
// Classic SDL has no offscreen driver, so its refusal line tells the stacks
// apart.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "NoDisplay.h"
#include "ProgramRoms.h"
#include "ProgramRun.h"
#include "ScratchDirectory.h"
#include "TerminalJob.h"

namespace {

const std::string offscreenRefusal = "SDL_Init failed: No display: SDL chose its offscreen video driver, which "
                                     "shows nothing (SDL_VIDEODRIVER=offscreen runs on it all the same)\n";

// The last line of the text, with its newline; a library may write lines
// of its own before the program's (SDL 2 about XDG_RUNTIME_DIR).
std::string lastLine(const std::string& text) {
    if (text.empty()) return "";
    const std::size_t start = text.rfind('\n', text.size() - 2);
    return text.substr(start == std::string::npos ? 0 : start + 1);
}

// Where the terminal's entry for xterm is, so that a test can copy it under
// another name; empty when this system has none.
std::string systemXtermEntry() {
    for (const char* directory : {"/etc/terminfo", "/lib/terminfo", "/usr/share/terminfo"}) {
        const std::string entry = std::string(directory) + "/x/xterm";
        if (::access(entry.c_str(), R_OK) == 0) return entry;
    }
    return "";
}

}  // namespace

// On a terminal, caca draws only for a process in the terminal's foreground
// (a background job would stop for good at ncurses' first change of the
// terminal's mode) and only on a TERM that ncurses can set up (else ncurses
// ends the process from inside SDL_Init with "Error opening terminal:
// bogus.").
TEST(TruthfulLines, OnATerminalCacaDrawsOnlyInTheForegroundAndOnADescribedTerm) {
    if (consoleDisplayReachable()) GTEST_SKIP() << "SDL 2 could find a display on /dev/dri here";
    const std::string xterm = systemXtermEntry();
    if (xterm.empty()) GTEST_SKIP() << "this system has no terminal description of xterm";
    ScratchDirectory directory;
    const std::string rom = directory.write("calls.ch8", callingRom);
    std::filesystem::create_directories(directory.file("terminfo/v"));
    std::filesystem::create_directories(directory.file("terminfo/z"));
    std::filesystem::copy_file(xterm, directory.file("terminfo/v/velmora-own-term"));
    // ncurses takes no ':' in a type, whatever entry has the name.
    std::filesystem::copy_file(xterm, directory.file("terminfo/z/z:t"));
    // xterm's header (its magic number and its sizes), but too short a body.
    std::ifstream xtermEntry(xterm, std::ios::binary);
    std::string header(12, '\0');
    xtermEntry.read(&header[0], 12);
    directory.write("terminfo/v/velmora-corrupt", header + std::string(20, 'x'));
    const auto undescribed = [](const std::string& type) {
        return "SDL_Init failed: No display: the caca video driver needs a terminal type, and the system has no "
               "description of TERM=" + type + "\n";
    };
    const std::string draws;  // no refusal: caca draws on the terminal
    const struct {
        const char* name;
        const char* terminalType;
        bool background;
        bool ownTerminfo;         // TERMINFO names the directory with velmora-own-term
        std::string classicLine;  // the refusal on classic SDL, or draws
    } cases[] = {
        {"a foreground job on xterm", "xterm", false, false, draws},
        {"a type described in TERMINFO", "velmora-own-term", false, true, draws},
        {"a type without a description", "bogus", false, false, undescribed("bogus")},
        {"a type with a ':', though an entry has its name", "z:t", false, true, undescribed("z:t")},
        {"an entry with the right magic number and a corrupt body", "velmora-corrupt", false, true,
         undescribed("velmora-corrupt")},
        {"a background job", "xterm", true, false,
         "SDL_Init failed: No display: the caca video driver draws on the terminal of standard output, and this "
         "process runs in the background there\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ScopedEnvironment environment;
        hideEveryDisplay(environment, c.terminalType);
        if (c.ownTerminfo) environment.set("TERMINFO", directory.file("terminfo").c_str());
        TerminalJob job(rom, directory.path(), c.background);
        ASSERT_TRUE(job.started()) << "no pseudo-terminal session";
        const Clock::time_point deadline = Clock::now() + patience;
        if (c.classicLine == draws && job.waitForDrawing(2000, deadline)) {
            job.sendSignal(SIGTERM);
            const std::optional<int> status = job.waitForEnd(deadline);
            ASSERT_TRUE(status.has_value()) << "the stop did not end the program";
            EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 128 + SIGTERM) << "status " << *status;
            continue;
        }
        const std::optional<int> status = job.waitForEnd(deadline);
        ASSERT_TRUE(status.has_value()) << "still running; standard error:\n" << job.standardError();
        EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 1) << "status " << *status;
        const std::string line = lastLine(job.standardError());
        if (line == offscreenRefusal) continue;  // sdl12-compat, which has no caca
        EXPECT_NE(c.classicLine, draws) << "caca did not draw: " << job.standardError();
        EXPECT_EQ(line, c.classicLine) << job.standardError();
        EXPECT_EQ(job.terminalOutput(), "") << "a refused start drew on the terminal";
    }
}

// libcaca reads an empty CACA_DRIVER as unset and chooses its output
// itself: into a file or pipe, caca would pour escape codes without end.
TEST(TruthfulLines, AnEmptyCacaDriverIsNoChoiceOfOutput) {
    if (consoleDisplayReachable()) GTEST_SKIP() << "SDL 2 could find a display on /dev/dri here";
    ScratchDirectory directory;
    const std::string rom = directory.write("calls.ch8", callingRom);
    ScopedEnvironment environment;
    hideEveryDisplay(environment, "xterm");
    environment.set("CACA_DRIVER", "");
    Program program({rom}, directory.path(), ProgramOptions().videoDriver(nullptr));
    ASSERT_TRUE(program.started());
    EXPECT_EQ(program.waitForExit(), 1) << program.standardError().substr(0, 2000);
    const std::string line = lastLine(program.standardError());
    if (line != offscreenRefusal) {
        EXPECT_EQ(line, "SDL_Init failed: No display: the caca video driver draws into standard output, which is "
                        "no terminal (SDL_VIDEODRIVER=caca draws there all the same)\n");
    }
    EXPECT_EQ(program.standardOutput(), "");
}

// Where DISPLAY names an X display that SDL could not open, SDL went on to
// caca (classic) or offscreen (sdl12-compat): the line says what failed.
TEST(TruthfulLines, AnXDisplayThatCannotBeOpenedIsNamed) {
    if (consoleDisplayReachable()) GTEST_SKIP() << "SDL 2 could find a display on /dev/dri here";
    const char* const display = ":64999";
    if (::access("/tmp/.X11-unix/X64999", F_OK) == 0) GTEST_SKIP() << "an X server listens on " << display;
    ScratchDirectory directory;
    const std::string rom = directory.write("calls.ch8", callingRom);
    ScopedEnvironment environment;
    hideEveryDisplay(environment, "xterm");
    environment.set("DISPLAY", display);
    Program program({rom}, directory.path(), ProgramOptions().videoDriver(nullptr));
    ASSERT_TRUE(program.started());
    EXPECT_EQ(program.waitForExit(), 1) << program.standardError().substr(0, 2000);
    EXPECT_EQ(lastLine(program.standardError()),
              "SDL_Init failed: No display: SDL could not open the X display :64999 that DISPLAY names\n");
    EXPECT_EQ(program.standardOutput(), "");
}

// sdl12-compat names the drivers of SDL_VIDEODRIVER in its error text, so
// what the user wrote there reaches the line; classic SDL says "No
// available video device" for any name. A newline must not make a second
// line (one that begins "bad file", what scripts read as a ROM failure),
// and an escape must not reach the terminal.
TEST(TruthfulLines, SdlsErrorTextStaysOneLine) {
    ScratchDirectory directory;
    const std::string rom = directory.write("calls.ch8", callingRom);
    const std::string classicLine = "SDL_Init failed: No available video device\n";
    const struct {
        const char* name;
        const char* videoDriver;
        std::string compatLine;
    } cases[] = {
        {"a newline", "x\nbad file", "SDL_Init failed: 'x'$'\\n''bad file not available'\n"},
        {"an escape sequence", "\x1b[2Jx", "SDL_Init failed: $'\\033''[2Jx not available'\n"},
        {"a C1 control", "\xc2\x9b" "2Jx", "SDL_Init failed: $'\\302\\233''2Jx not available'\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Program program({rom}, directory.path(), ProgramOptions().videoDriver(c.videoDriver));
        ASSERT_TRUE(program.started());
        EXPECT_EQ(program.waitForExit(), 1);
        const std::string& errors = program.standardError();
        const std::string line = lastLine(errors);
        if (line != classicLine) {
            EXPECT_EQ(line, c.compatLine) << errors;
        }
        EXPECT_EQ(errors.find("\nbad file"), std::string::npos) << errors;
        EXPECT_EQ(errors.find('\x1b'), std::string::npos) << errors;
        EXPECT_EQ(errors.find("\xc2\x9b"), std::string::npos) << errors;
    }
}

namespace {

// What bash makes of a name as the program quoted it, pasted into a script.
std::string pastedBack(const ScratchDirectory& directory, const std::string& quoted) {
    const std::string script = directory.write("paste.sh", "printf %s " + quoted + "\n");
    std::string text;
    if (FILE* shell = ::popen(("bash " + script).c_str(), "r")) {
        for (int c; (c = std::fgetc(shell)) != EOF;) text += static_cast<char>(c);
        ::pclose(shell);
    }
    return text;
}

}  // namespace

// A control character in a name (a newline would split the line; CSI,
// U+009B, acts as ESC [ on terminals that honour C1) is quoted as GNU ls's
// shell-escape style quotes it, as UTF-8 and as a lone byte, and pastes
// back into bash exactly; a character of UTF-8 that merely holds the byte
// 0x9B stays as it is.
TEST(TruthfulLines, ANameWithAC1ControlIsQuoted) {
    ScratchDirectory directory;
    const struct {
        const char* name;
        std::string file;
        std::string shown;
    } cases[] = {
        {"a newline", "bad\nfile.ch8", "bad'$'\\n''file.ch8'"},
        {"U+009B as UTF-8", "bad\xc2\x9b" "2Jfile.ch8", "bad'$'\\302\\233''2Jfile.ch8'"},
        {"the byte 0x9b", "bad\x9b" "2Jfile.ch8", "bad'$'\\233''2Jfile.ch8'"},
        {"U+015B, which holds 0x9b", "\xc5\x9b.ch8", "\xc5\x9b.ch8"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string missing = directory.file(c.file);
        Program program({missing}, directory.path());
        ASSERT_TRUE(program.started());
        EXPECT_EQ(program.waitForExit(), 1);
        const std::string quotedDirectory = c.shown == c.file ? directory.path() : "'" + directory.path();
        EXPECT_EQ(program.standardError(),
                  "bad file\n" + quotedDirectory + "/" + c.shown + ": No such file or directory\n");
        EXPECT_EQ(pastedBack(directory, quotedDirectory + "/" + c.shown), missing);
    }
}

// The key mapping file is the ROM path up to its first '.', whatever that
// names. Where that is no regular file, nothing is mapped, and one line says
// so; the program runs on.
TEST(TruthfulLines, AKeyMappingStemThatIsNoRegularFileSaysSo) {
    const auto notRegular = [](const std::string& stem, const std::string& kind) {
        return stem + ": the key mapping file is " + kind + ", not a regular file; no key is mapped\n";
    };
    const struct {
        const char* name;
        std::string romPath;                   // inside the directory
        std::vector<std::string> directories;  // made inside it
        std::string fifo;                      // made inside it, when named
        std::string warning;                   // with the directory's path in front
    } cases[] = {
        {"a directory with a '.' in its name cuts the path at its parent", "roms/.hidden/pong.ch8",
         {"roms/.hidden"}, "", notRegular("roms/", "a directory")},
        {"a.b/pong.ch8 where a is a directory", "a.b/pong.ch8", {"a.b", "a"}, "", notRegular("a", "a directory")},
        {"a FIFO", "game.ch8", {}, "game", notRegular("game", "a FIFO")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ScratchDirectory directory;
        for (const std::string& inside : c.directories) std::filesystem::create_directories(directory.file(inside));
        if (!c.fifo.empty()) {
            ASSERT_EQ(::mkfifo(directory.file(c.fifo).c_str(), 0600), 0);
        }
        directory.write("keymapping", "3=5\n");  // never read: the stem is chosen
        const std::string rom = directory.write(c.romPath, callingRom);
        Program program({rom}, directory.path());
        ASSERT_TRUE(program.started());
        ASSERT_TRUE(program.waitForText(unknownCallLine)) << program.standardError();
        program.sendSignal(SIGTERM);
        EXPECT_EQ(program.waitForExit(), 128 + SIGTERM);
        const std::string& errors = program.standardError();
        EXPECT_EQ(errors.substr(0, errors.find(unknownCallLine)), directory.path() + "/" + c.warning);
    }
}

// Each line goes out in one write, up to 64 KiB: standard error here is a
// socket that keeps each write a message of its own. Only a line longer
// than that (a very long name) is split.
TEST(TruthfulLines, EachLineGoesOutInOneWriteUpTo64KiB) {
    ScratchDirectory directory;
    const std::string nameLineEnd = ": File name too long\n";
    const struct {
        const char* name;
        std::vector<std::string> arguments;
        std::vector<std::string> writes;  // what the line or lines came in
    } cases[] = {
        {"the error line of an answer that cannot be written", {"--help"},
         {"velmora: write error: No space left on device\n"}},
        {"a line of 60,000 characters", {std::string(60000, 'n')},
         {"bad file\n", std::string(60000, 'n') + nameLineEnd}},
        {"a line of 100,000 characters, in two", {std::string(100000, 'n')},
         {"bad file\n", std::string(100000, 'n'), nameLineEnd}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        int ends[2];
        ASSERT_EQ(::socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, ends), 0);
        const int full = ::open("/dev/full", O_WRONLY | O_CLOEXEC);
        Program program(c.arguments, directory.path(), ProgramOptions()
                                                          .standardError(Stream::descriptor(ends[1]))
                                                          .standardOutput(Stream::descriptor(full)));
        ::close(ends[1]);
        ::close(full);
        EXPECT_EQ(program.waitForExit(), 1);
        std::vector<std::string> writes;
        std::vector<char> buffer(1 << 18);
        for (ssize_t n; (n = ::recv(ends[0], buffer.data(), buffer.size(), MSG_DONTWAIT)) > 0;) {
            writes.emplace_back(buffer.data(), static_cast<std::size_t>(n));
        }
        ::close(ends[0]);
        EXPECT_EQ(writes, c.writes);
    }
}
