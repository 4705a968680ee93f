// The window tests: the built velmora binary runs on a display server of the
// test's own, as a user would run it, and is watched and driven from outside
// as a user would: its window as the screen shows it, keys typed into it, the
// close request of a window manager or compositor, a stop signal. Each case
// runs on an X server (Xvfb) and on a Wayland compositor (sway, headless),
// through one session (DisplaySession.h), on either SDL 1.2, classic or
// sdl12-compat, whichever the program loads; they rely on nothing but what
// reaches the screen and what a window manager or compositor reads. Every
// wait has a deadline, and the server and the program die with the test
// process, however it ends.
//
// sdl12-compat draws on Wayland through SDL 2's wayland driver; classic SDL
// 1.2 has no Wayland driver at all, so there its cases cannot run: they are
// reported skipped, and WindowSession.TheProgramDrawsThereOrSaysThisSdlCannot
// shows what the program does on such a session instead. A case that needs
// what only X has skips on Wayland and says so.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "../ScopedEnvironment.h"
#include "DisplaySession.h"
#include "ProgramRoms.h"
#include "ProgramRun.h"
#include "ToolRun.h"
#include "WindowPicture.h"
#include "XSession.h"
#include "host/Surroundings.h"

namespace {

using Server = DisplaySession::Server;

class WindowSession : public ::testing::TestWithParam<Server> {
protected:
    void SetUp() override {
        testEnd = Clock::now() + testBudget;
        session = DisplaySession::open(GetParam());
        ASSERT_EQ(session->failure(), "");
        char directoryTemplate[] = "/tmp/velmora-program-XXXXXX";
        ASSERT_NE(::mkdtemp(directoryTemplate), nullptr);
        directory = directoryTemplate;
    }
    void TearDown() override {
        program.reset();
        session.reset();
        std::error_code ignored;
        if (!directory.empty()) std::filesystem::remove_all(directory, ignored);
    }

    bool onWayland() const { return GetParam() == Server::Wayland; }
    // The X session, for what only X has; null on Wayland.
    XSession* x() const { return dynamic_cast<XSession*>(session.get()); }

    // When the wait that starts now ends.
    Clock::time_point waitEnd() const { return earlier(Clock::now() + deadline, testEnd); }

    void write(const std::string& name, const std::string& bytes) {
        std::ofstream(directory + "/" + name, std::ios::binary) << bytes;
    }
    void writeWatchRom(const std::string& name) { write(name, std::string(watchRom.begin(), watchRom.end())); }

    // The program on the session's display. A sanitized build's leak check
    // cannot name what SDL 2 leaves behind on Wayland;
    // scripts/tests/test-sanitizers.sh says why, and names the sanitizer settings
    // for the program there.
    ProgramOptions onTheServer() const {
        std::vector<EnvironmentSetting> environment = session->display();
        if (const char* options = std::getenv("VELMORA_WAYLAND_ASAN_OPTIONS"); options != nullptr && onWayland()) {
            environment.push_back({"ASAN_OPTIONS", std::string(options)});
        }
        return inAWindow(environment, directory);
    }
    std::unique_ptr<Program> start(const std::vector<std::string>& arguments,
                                   const std::vector<int>& closedDescriptors = {}) {
        return std::make_unique<Program>(arguments, directory, onTheServer().closing(closedDescriptors));
    }

    // The set-up most tests share: the program started on the arguments
    // (program), its window found and given the keyboard. Wrap the call in
    // ASSERT_NO_FATAL_FAILURE: without a window the test ends here.
    void startWithWindow(const std::vector<std::string>& arguments) { startWithWindow(arguments, onTheServer()); }
    void startWithWindow(const std::vector<std::string>& arguments, const ProgramOptions& options) {
        program = std::make_unique<Program>(arguments, directory, options);
        ASSERT_TRUE(session->findWindow(*program, waitEnd())) << "no window of the program\n"
                                                              << program->standardError();
    }
    // That, and the watch ROM's first frame seen: the cross on black.
    void startShowingTheCross(const std::vector<std::string>& arguments) {
        ASSERT_NO_FATAL_FAILURE(startWithWindow(arguments));
        ASSERT_EQ(awaitCells(black, crossCells), crossCells);
    }

    // Pictures of the window until the picture area shows the cells
    // expected on the background given; the last one's cells when the
    // deadline passes. The window shows 1:1, 320x240 on the screen, black
    // outside the picture area.
    std::string awaitCells(Rgb565 background, const std::string& expected) {
        const auto end = waitEnd();
        std::string cells;
        do {
            if (const auto picture = session->picture(*program, end)) {
                cells = cellsOf(picture->shot, background);
                if (cells == expected) {
                    EXPECT_EQ(nonBlackOutsideArea(picture->shot), 0) << "the window outside the picture area is black";
                    EXPECT_TRUE(picture->exactSize) << "the window is 320x240 on the screen";
                    return cells;
                }
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        } while (Clock::now() < end && program->running());
        return cells;
    }

    void pressAndRelease(const std::string& key) { ASSERT_TRUE(session->pressAndRelease(key, waitEnd())); }

    // After what the test sent the program (the watch ROM, Return mapped to
    // key 5): events are handled in order, so once the Return held behind
    // it shows, it has been handled and the program lives on. Then Escape
    // quits with 0, and nothing was said.
    void expectItLivesOnAndQuitsOnEscape() {
        session->holdKey("Return");
        EXPECT_EQ(awaitCells(grey, crossAndBarCells), crossAndBarCells);
        EXPECT_TRUE(program->running());
        session->releaseKey("Return");
        ASSERT_NO_FATAL_FAILURE(pressAndRelease("Escape"));
        EXPECT_EQ(waitForExit(), 0);
        EXPECT_EQ(program->standardError(), "");
    }
    int waitForExit(Program& which) { return which.waitForExit(waitEnd()); }
    int waitForExit() { return waitForExit(*program); }

    Clock::time_point testEnd;
    std::unique_ptr<DisplaySession> session;
    std::string directory;
    std::unique_ptr<Program> program;  // set by startWithWindow
};

// The window cases: on Wayland only where the SDL has a Wayland driver.
class Window : public WindowSession {
protected:
    void SetUp() override {
        if (onWayland() && !sdlIsCompatibilityLayer()) {
            GTEST_SKIP() << "classic SDL 1.2 has no Wayland driver; "
                            "WindowSession.TheProgramDrawsThereOrSaysThisSdlCannot shows what it does there";
        }
        WindowSession::SetUp();
    }
};

// Only one display set: on X both SDLs draw there. On Wayland SDL 2 has
// nothing but its wayland driver to start, and sdl12-compat opens the window
// there; classic SDL has no Wayland driver, and the program says so instead
// of naming another driver's need.
TEST_P(WindowSession, TheProgramDrawsThereOrSaysThisSdlCannot) {
    writeWatchRom("watch.ch8");
    if (!onWayland() || sdlIsCompatibilityLayer()) {
        ASSERT_NO_FATAL_FAILURE(startWithWindow({"watch.ch8"}));
        EXPECT_TRUE(program->running());
    } else {
        program = start({"watch.ch8"});
        EXPECT_EQ(waitForExit(), 1);
        EXPECT_EQ(program->standardError(),
                  "SDL_Init failed: No display: this SDL 1.2 has no Wayland driver, and WAYLAND_DISPLAY is the only "
                  "display set (sdl12-compat draws on Wayland)\n");
    }
}

TEST_P(Window, OpensItsCaptionedWindowAndDrawsTheFirstFrameOnBlack) {
    writeWatchRom("watch.ch8");
    write("watch", "");  // a key mapping file that maps nothing, and says nothing
    ASSERT_NO_FATAL_FAILURE(startWithWindow({"watch.ch8"}));
    EXPECT_TRUE(session->titled(*program, "Velmora 0.01WIP", waitEnd())) << "the window's title is Velmora 0.01WIP";
    // The first frame has no grey: present paints it only after the flip.
    EXPECT_EQ(awaitCells(black, crossCells), crossCells);
    EXPECT_TRUE(program->running());
    EXPECT_EQ(program->standardError(), "");
}

// The icon title is classic SDL's: SDL 2 has none, so on sdl12-compat the
// window has no icon title at all, and a window manager shows the title.
// Classic SDL sets the title and the icon title in two requests, so a window
// found by its title may not have its icon title yet: the case waits for
// it. Where none is set, it looks once the first frame is drawn, well after
// the caption was.
TEST_P(Window, TheIconTitleIsClassicSdlsOwn) {
    if (x() == nullptr) GTEST_SKIP() << "a Wayland window has no icon title";
    writeWatchRom("watch.ch8");
    std::optional<std::string> iconTitle;
    if (sdlIsCompatibilityLayer()) {
        ASSERT_NO_FATAL_FAILURE(startShowingTheCross({"watch.ch8"}));
        iconTitle = x()->iconTitle();
        EXPECT_FALSE(iconTitle) << *iconTitle;
    } else {
        ASSERT_NO_FATAL_FAILURE(startWithWindow({"watch.ch8"}));
        const bool titled = sleepUntil(
            [&] {
                iconTitle = x()->iconTitle();
                return iconTitle == "Quintrelle";
            },
            waitEnd());
        EXPECT_TRUE(titled) << "the icon title is " << iconTitle.value_or("(none)") << ", not Quintrelle";
    }
}

TEST_P(Window, HeldKeyReachesTheMachineThroughTheKeyMappingFile) {
    writeWatchRom("watch.ch8");
    write("watch", "# Return is input code 13\n13=5\n");
    ASSERT_NO_FATAL_FAILURE(startShowingTheCross({"watch.ch8"}));
    // Frames after the first show the lit squares on the grey area.
    session->holdKey("Return");
    EXPECT_EQ(awaitCells(grey, crossAndBarCells), crossAndBarCells);
    session->releaseKey("Return");
    EXPECT_EQ(awaitCells(grey, crossCells), crossCells);
    EXPECT_EQ(program->standardError(), "");
}

// The reader that the scripts and the package's tests run on X
// (window-picture.cpp) sees the window as these tests do: no window before
// the program's; the first frame's cross on black, lit cells but no picture
// yet (its dark cells are not the grey); with Return held, the cross and the
// bar on the grey, a picture, the left-most lit cell in column 1; no window
// once Escape has ended the program.
TEST_P(Window, TheScriptsReaderSeesTheWindowAsTheTestsDo) {
    if (x() == nullptr) GTEST_SKIP() << "the reader reads an X server";
    // Looks until the reader's exit status and line (its hash aside) are the
    // ones expected; the last look when the deadline passes.
    const auto awaitLook = [&](const std::string& expected, const std::string& only = "") {
        const auto end = waitEnd();
        std::string seen;
        do {
            std::vector<std::string> command{WINDOW_PICTURE};
            if (!only.empty()) command.push_back(only);
            if (const auto run = runTool(session->display(), command, end); run && WIFEXITED(run->status)) {
                seen = std::to_string(WEXITSTATUS(run->status)) + " " + run->output.substr(0, run->output.find(" hash "));
                if (seen == expected) break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        } while (Clock::now() < end);
        return seen;
    };
    EXPECT_EQ(awaitLook("2 "), "2 ");
    writeWatchRom("watch.ch8");
    write("watch", "13=5\n");
    ASSERT_NO_FATAL_FAILURE(startShowingTheCross({"watch.ch8"}));
    EXPECT_EQ(awaitLook("1 lit 5 dark 0 mixed 8187 outside 0 left 1"), "1 lit 5 dark 0 mixed 8187 outside 0 left 1");
    session->holdKey("Return");
    EXPECT_EQ(awaitCells(grey, crossAndBarCells), crossAndBarCells);
    EXPECT_EQ(awaitLook("0 lit 9 dark 8183 mixed 0 outside 0 left 1"), "0 lit 9 dark 8183 mixed 0 outside 0 left 1");
    EXPECT_EQ(awaitLook("0 9\n", "lit"), "0 9\n");
    session->releaseKey("Return");
    ASSERT_NO_FATAL_FAILURE(pressAndRelease("Escape"));
    EXPECT_EQ(waitForExit(), 0);
    EXPECT_EQ(awaitLook("2 "), "2 ");
}

// The keyboard's keys whose SDL symbol is an input code of the key map. Each
// run maps only that key's code to the key watched, so a key that arrived
// with another code would show nothing.
//
// A PC keyboard has no Clear key; Apple's keyboards have it where a PC
// keyboard has Num Lock, and so it is made here. SDL 2 has no symbol for X's
// Clear, so on sdl12-compat Clear arrives as a key SDL cannot name: a press
// of no key, which lets go of the key held, as any such key does on either
// SDL.
TEST_P(Window, TheKeysWithSymbolsBelow18ArriveAsTheirInputCodes) {
    if (x() == nullptr) GTEST_SKIP() << "the case changes the X server's keyboard map, to give it a Clear key";
    const bool sdl2 = sdlIsCompatibilityLayer();
    const struct {
        const char* symbol;
        const char* place;  // the key made to give the symbol where no key gives it
        int inputCode;
        bool arrives;  // else it is a key SDL has no symbol for
    } cases[] = {
        {"BackSpace", "BackSpace", 8, true},
        {"Tab", "Tab", 9, true},
        {"Clear", "Num_Lock", 12, !sdl2},
        {"Return", "Return", 13, true},
    };
    writeWatchRom("watch.ch8");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.symbol);
        const unsigned key = x()->keyGiving(c.symbol, c.place);
        ASSERT_NE(key, 0u) << "no key of the keyboard can give it";
        write("watch", std::to_string(c.inputCode) + "=5\n" + (c.arrives ? "" : "13=5\n"));
        ASSERT_NO_FATAL_FAILURE(startShowingTheCross({"watch.ch8"}));
        if (c.arrives) {
            x()->typeKeyCode(key, true);
            EXPECT_EQ(awaitCells(grey, crossAndBarCells), crossAndBarCells);
            x()->typeKeyCode(key, false);
        } else {
            session->holdKey("Return");
            EXPECT_EQ(awaitCells(grey, crossAndBarCells), crossAndBarCells);
            x()->typeKeyCode(key, true);  // no key now, with Return still down
            EXPECT_EQ(awaitCells(grey, crossCells), crossCells);
            x()->typeKeyCode(key, false);
            session->releaseKey("Return");
        }
        EXPECT_EQ(awaitCells(grey, crossCells), crossCells);
        ASSERT_NO_FATAL_FAILURE(pressAndRelease("Escape"));
        EXPECT_EQ(waitForExit(), 0);
    }
}

TEST_P(Window, EscapeQuitsWithStatusZero) {
    writeWatchRom("watch.ch8");
    write("watch", "");
    ASSERT_NO_FATAL_FAILURE(startShowingTheCross({"watch.ch8"}));
    ASSERT_NO_FATAL_FAILURE(pressAndRelease("Escape"));
    EXPECT_EQ(waitForExit(), 0);
    EXPECT_EQ(program->standardError(), "");
}

// The close button's request is ignored.
TEST_P(Window, WindowCloseRequestIsIgnored) {
    writeWatchRom("watch.ch8");
    write("watch", "13=5\n");
    ASSERT_NO_FATAL_FAILURE(startShowingTheCross({"watch.ch8"}));
    ASSERT_TRUE(session->requestClose(*program, waitEnd()));
    expectItLivesOnAndQuitsOnEscape();
}

// Ctrl+C and Ctrl+\ typed into the window are keys like any other, whose
// symbols lie beyond the key map: no signal, no key. The terminal that
// started the program is where they are signals.
TEST_P(Window, CtrlCAndCtrlBackslashInTheWindowAreNoSignals) {
    writeWatchRom("watch.ch8");
    write("watch", "13=5\n");
    ASSERT_NO_FATAL_FAILURE(startShowingTheCross({"watch.ch8"}));
    for (const char* key : {"c", "backslash"}) ASSERT_TRUE(session->pressWithControl(key, waitEnd())) << key;
    expectItLivesOnAndQuitsOnEscape();
}

// A stop request from outside (a session that ends, kill) ends the program
// as a stop should: status 128 + SIGTERM, and nothing said.
TEST_P(Window, SigtermEndsItWithStatus143) {
    writeWatchRom("watch.ch8");
    write("watch", "");
    ASSERT_NO_FATAL_FAILURE(startShowingTheCross({"watch.ch8"}));
    ::kill(program->id(), SIGTERM);
    EXPECT_EQ(waitForExit(), 128 + SIGTERM);
    EXPECT_EQ(program->standardError(), "");
}

TEST_P(Window, MissingRomSaysBadFileAndExitsWithOne) {
    program = start({"no-such.ch8"});
    EXPECT_EQ(waitForExit(), 1);
    EXPECT_EQ(program->standardError(), "bad file\nno-such.ch8: No such file or directory\n");
}

// SDL passes over x11 where it cannot open the X display, here for want of a
// descriptor for the connection, and falls back on a driver that shows
// nothing (offscreen on sdl12-compat). The line names the display that could
// not be opened. Classic SDL fails in its x11 driver itself, with a reason
// of its own.
TEST_P(Window, AnXDisplayOpenedWithoutADescriptorLeftIsNamed) {
    if (x() == nullptr) GTEST_SKIP() << "the line names an X display";
#if defined(__SANITIZE_ADDRESS__)
    // The sanitizers' runtime reads files of its own as the program starts
    // and reports a fault where it cannot.
    GTEST_SKIP() << "the sanitizers need more descriptors than the limit leaves";
#endif
    writeWatchRom("watch.ch8");
    program = std::make_unique<Program>(std::vector<std::string>{"watch.ch8"}, directory,
                                        onTheServer().descriptorLimit(4));
    EXPECT_EQ(waitForExit(), 1) << program->standardError();
    const std::string errors = program->standardError();
    const std::size_t last = errors.rfind('\n', errors.size() >= 2 ? errors.size() - 2 : 0);
    const std::string lastLine = errors.substr(last == std::string::npos ? 0 : last + 1);
    const std::string named =
        "SDL_Init failed: No display: SDL could not open the X display " + x()->name() + " that DISPLAY names\n";
    if (lastLine != "SDL_Init failed: Couldn't open X11 display\n") {
        EXPECT_EQ(lastLine, named) << errors;
    }
}

// A launcher may start the program with standard streams closed (2>&-). The
// display's connection must not take their place: diagnostics written there
// would wedge it, and the program would hang instead of ending.
TEST_P(Window, ClosedStandardStreamsDoNotHoldTheProgram) {
    // Debian 12's sway (1.7) crashes when a window goes before it is mapped,
    // as the missing ROM's does: a later case would find no compositor and
    // SDL 2 would fall back on offscreen. So on Wayland each case has a
    // compositor of its own.
    struct Case {
        const char* name;
        std::vector<int> closed;
        std::string rom;
        bool quitWithEscape;  // else it is expected to end by itself
        int status;
    };
    const Case cases[] = {
        {"missing ROM, standard error closed", {2}, "no-such.ch8", false, 1},
        {"missing ROM, all three closed", {0, 1, 2}, "no-such.ch8", false, 1},
        {"a diagnostic, then Escape, standard error closed", {2}, "unknown.ch8", true, 0},
        // The answer is not a run: it does not write into /dev/null and call that success.
        {"--version, standard output closed", {1}, "--version", false, 1},
    };
    write("unknown.ch8", callingRom);  // a diagnostic every step
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (onWayland() && &c != &cases[0]) {
            session.reset();
            session = DisplaySession::open(GetParam());
            ASSERT_EQ(session->failure(), "");
        }
        auto started = start({c.rom}, c.closed);
        if (c.quitWithEscape) {
            ASSERT_TRUE(session->findWindow(*started, waitEnd()));
            ASSERT_NO_FATAL_FAILURE(pressAndRelease("Escape"));
        }
        EXPECT_EQ(waitForExit(*started), c.status);
    }
}

// No argument: test.rom in the working directory. No key mapping file at all
// (neither test nor keymapping exists): it runs all the same, and one line
// says that no key is mapped.
TEST_P(Window, RunsTestRomWithoutAnyKeyMappingFile) {
    writeWatchRom("test.rom");
    ASSERT_NO_FATAL_FAILURE(startShowingTheCross({}));
    ASSERT_NO_FATAL_FAILURE(pressAndRelease("Escape"));
    EXPECT_EQ(waitForExit(), 0);
    EXPECT_EQ(program->standardError(), noKeyMappingLine);
}

// Every pixel of the picture area is the white or the grey of its cell, and
// every pixel outside it black, however SDL presents the picture: as the
// program settles it, or as the user asks SDL through its own settings.
// Classic SDL reads neither renderer setting; on sdl12-compat the program
// presents through SDL 2's software renderer on X11, and the user can ask
// for SDL 2's OpenGL renderer instead, which SDL would choose by itself. An
// SDL_VIDEODRIVER set but empty is no choice on either SDL: SDL finds the
// display as when it is unset (classic SDL alone would look for a driver of
// no name).
TEST_P(Window, EveryCellShowsExactlyHoweverSdlPresents) {
    const struct {
        const char* name;
        std::vector<std::pair<const char*, const char*>> userSettings;
        const char* videoDriver;  // SDL_VIDEODRIVER as the user left it; null: unset
    } ways[] = {
        {"as the program settles it", {}, nullptr},
        {"through OpenGL", {{"SDL_RENDER_DRIVER", "opengl"}, {"SDL_FRAMEBUFFER_ACCELERATION", "1"}}, nullptr},
        {"with SDL_VIDEODRIVER set but empty", {}, ""},
    };
    const PatternRom rom = patternRom();
    write("pattern.ch8", rom.bytes);
    write("pattern", "");
    for (const auto& way : ways) {
        SCOPED_TRACE(way.name);
        ScopedEnvironment environment;
        environment.clear("SDL_RENDER_DRIVER");
        environment.clear("SDL_FRAMEBUFFER_ACCELERATION");
        for (const auto& [name, value] : way.userSettings) environment.set(name, value);
        ASSERT_NO_FATAL_FAILURE(startWithWindow({"pattern.ch8"}, onTheServer().videoDriver(way.videoDriver)));
        EXPECT_EQ(awaitCells(grey, rom.cells), rom.cells);
        EXPECT_EQ(program->standardError(), "");
        program.reset();  // ended with SIGKILL
    }
}

INSTANTIATE_TEST_SUITE_P(On, WindowSession, ::testing::Values(Server::X11, Server::Wayland),
                         [](const ::testing::TestParamInfo<Server>& info) { return nameOf(info.param); });
INSTANTIATE_TEST_SUITE_P(On, Window, ::testing::Values(Server::X11, Server::Wayland),
                         [](const ::testing::TestParamInfo<Server>& info) { return nameOf(info.param); });

}  // namespace
