// The window tests on a Wayland session with no X server: the built velmora
// binary runs on a private sway (WaylandCompositor.h) as a user would run it
// there, with WAYLAND_DISPLAY set and DISPLAY not, and is watched and driven
// from outside: its window as the screen shows it, keys from a virtual
// keyboard, the compositor's close request, a stop signal. They run the X
// window tests' ROMs and read the picture in the same way.
//
// sdl12-compat draws there through SDL 2's wayland driver; classic SDL 1.2
// has no Wayland driver at all, so on it the window cases cannot run: they
// are reported skipped, and WaylandSession shows what the program does on
// such a session instead.
#include <gtest/gtest.h>
#include <signal.h>

#include <cstdlib>

#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "ProgramRun.h"
#include "WaylandCompositor.h"
#include "WindowPicture.h"
#include "host/Surroundings.h"

namespace {

// Where the window is put: a background pixel's ring around it shows its
// size on the screen.
constexpr int windowLeft = 8, windowTop = 8;

class WaylandSession : public ::testing::Test {
protected:
    void SetUp() override {
        testEnd = Clock::now() + testBudget;
        compositor.emplace();
        ASSERT_EQ(compositor->failure(), "");
        char directoryTemplate[] = "/tmp/velmora-program-XXXXXX";
        ASSERT_NE(::mkdtemp(directoryTemplate), nullptr);
        directory = directoryTemplate;
        // sway's seat has a keyboard only while a keyboard is there, and
        // with none, SDL finds no keyboard to read. A virtual keyboard that
        // stays connected for the whole test gives it one before the
        // program starts. It also keeps SDL 2.26 (Debian 12) from crashing
        // in xkb_state_update_mask at its start: it does when it starts
        // after a virtual keyboard that has gone (wtype's for Escape), and
        // it does not while another one is connected.
        keyboard = std::make_unique<BackgroundTool>(compositor->display(),
                                                    std::vector<std::string>{"wtype", "-s", "600000"});
        bool ready = false;
        const auto end = waitEnd();
        while (!ready && Clock::now() < end) {
            ready = compositor->hasKeyboard(end);
            if (!ready) std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        ASSERT_TRUE(ready) << "the virtual keyboard did not connect";
    }
    void TearDown() override {
        heldKey.reset();
        program.reset();
        keyboard.reset();
        compositor.reset();
        std::error_code ignored;
        if (!directory.empty()) std::filesystem::remove_all(directory, ignored);
    }

    Clock::time_point waitEnd() const { return earlier(Clock::now() + deadline, testEnd); }

    void write(const std::string& name, const std::string& bytes) {
        std::ofstream(directory + "/" + name, std::ios::binary) << bytes;
    }
    void writeWatchRom(const std::string& name) { write(name, std::string(watchRom.begin(), watchRom.end())); }

    // The program's window as the compositor knows it: by the application id
    // SDL gives it (the program's name) and the process that made it; its
    // title is set only after it first appears. Found, it is put in its
    // place and given the keyboard. Wrap the call in ASSERT_NO_FATAL_FAILURE.
    void startWithWindow(const std::vector<std::string>& arguments) {
        program = start(arguments);
        const std::string place = " move absolute position " + std::to_string(windowLeft) + " " +
                                  std::to_string(windowTop) + ", focus";
        bool found = false;
        const auto end = waitEnd();
        while (!found && Clock::now() < end && program->running()) {
            found = compositor->command(ofTheProgram() + place, end);
            if (!found) std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        ASSERT_TRUE(found) << "no window of the program\n" << program->standardError();
    }
    // The program on the compositor. A sanitized build's leak check cannot
    // name what SDL 2 leaves behind on Wayland; scripts/test-sanitizers.sh
    // says why, and names the sanitizer settings for the program here.
    std::unique_ptr<Program> start(const std::vector<std::string>& arguments) {
        std::vector<EnvironmentSetting> environment = compositor->display();
        if (const char* options = std::getenv("VELMORA_WAYLAND_ASAN_OPTIONS")) {
            environment.push_back({"ASAN_OPTIONS", std::string(options)});
        }
        return std::make_unique<Program>(arguments, directory, inAWindow(environment, directory));
    }
    void startShowingTheCross(const std::vector<std::string>& arguments) {
        ASSERT_NO_FATAL_FAILURE(startWithWindow(arguments));
        ASSERT_EQ(awaitCells(black, crossCells), crossCells);
    }
    // sway's criteria for the program's window, and any more it is to meet.
    std::string ofTheProgram(const std::string& more = "") const {
        return "[app_id=\"^velmora$\" pid=" + std::to_string(program->id()) + more + "]";
    }

    // Screenshots until the picture area shows the cells expected on the
    // background given; the last one's cells when the deadline passes. The
    // window shows 1:1: exactly 320x240 of its pixels, black outside the
    // picture area, within a ring of the compositor's background.
    std::string awaitCells(Rgb565 background, const std::string& expected) {
        const auto end = waitEnd();
        std::string cells;
        do {
            const auto around = compositor->pixels(windowLeft - 1, windowTop - 1, windowWidth + 2, windowHeight + 2, end);
            if (around) {
                Screenshot shot;
                int ring = 0;
                for (int y = 0; y < windowHeight + 2; ++y) {
                    for (int x = 0; x < windowWidth + 2; ++x) {
                        const Rgb565 pixel = (*around)[y * (windowWidth + 2) + x];
                        const bool inside = x > 0 && x <= windowWidth && y > 0 && y <= windowHeight;
                        if (inside) shot.pixels.push_back(pixel);
                        if (!inside && !(pixel == WaylandCompositor::background)) ++ring;
                    }
                }
                cells = cellsOf(shot, background);
                if (cells == expected) {
                    EXPECT_EQ(nonBlackOutsideArea(shot), 0) << "the window outside the picture area is black";
                    EXPECT_EQ(ring, 0) << "the window is 320x240 on the screen";
                    return cells;
                }
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        } while (Clock::now() < end && program->running());
        return cells;
    }

    // A key held until releaseKey, on a virtual keyboard of its own. Its
    // release is that keyboard going away, as when a keyboard is unplugged:
    // the compositor lets go of the keys it held.
    void holdKey(const std::string& key) {
        heldKey = std::make_unique<BackgroundTool>(compositor->display(),
                                                   std::vector<std::string>{"wtype", "-P", key, "-s", "600000"});
    }
    void releaseKey() { heldKey.reset(); }
    void pressAndRelease(const std::string& key) { ASSERT_TRUE(compositor->type({"-k", key}, waitEnd())); }

    int waitForExit() { return program->waitForExit(waitEnd()); }

    Clock::time_point testEnd;
    std::optional<WaylandCompositor> compositor;
    std::unique_ptr<BackgroundTool> keyboard;
    std::unique_ptr<BackgroundTool> heldKey;
    std::string directory;
    std::unique_ptr<Program> program;
};

// Only WAYLAND_DISPLAY set: SDL 2 has nothing but its wayland driver to
// start, and sdl12-compat opens the window there. Classic SDL has no Wayland
// driver, and the program says so instead of naming another driver's need.
TEST_F(WaylandSession, TheProgramDrawsThereOrSaysThisSdlCannot) {
    writeWatchRom("watch.ch8");
    if (sdlIsCompatibilityLayer()) {
        ASSERT_NO_FATAL_FAILURE(startWithWindow({"watch.ch8"}));
        EXPECT_TRUE(compositor->command(ofTheProgram() + " nop", waitEnd()));
    } else {
        program = start({"watch.ch8"});
        EXPECT_EQ(waitForExit(), 1);
        EXPECT_EQ(program->standardError(),
                  "SDL_Init failed: No display: this SDL 1.2 has no Wayland driver, and WAYLAND_DISPLAY is the only "
                  "display set (sdl12-compat draws on Wayland)\n");
    }
}

class WaylandWindow : public WaylandSession {
protected:
    void SetUp() override {
        if (!sdlIsCompatibilityLayer()) {
            GTEST_SKIP() << "classic SDL 1.2 has no Wayland driver; WaylandSession shows what it does there";
        }
        WaylandSession::SetUp();
    }
};

TEST_F(WaylandWindow, OpensItsCaptionedWindowAndDrawsTheFirstFrameOnBlack) {
    writeWatchRom("watch.ch8");
    ASSERT_NO_FATAL_FAILURE(startWithWindow({"watch.ch8"}));
    bool titled = false;
    const std::string title = ofTheProgram(" title=\"^Velmora 0\\.01WIP$\"") + " nop";
    const auto end = waitEnd();
    while (!titled && Clock::now() < end) {
        titled = compositor->command(title, end);
        if (!titled) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_TRUE(titled) << "the window's title is Velmora 0.01WIP";
    // The first frame has no grey: present paints it only after the flip.
    EXPECT_EQ(awaitCells(black, crossCells), crossCells);
    EXPECT_TRUE(program->running());
    EXPECT_EQ(program->standardError(), "");
}

// Every pixel of the picture area is the white or the grey of its cell, and
// every pixel outside it black.
TEST_F(WaylandWindow, EveryCellShowsExactly) {
    const PatternRom rom = patternRom();
    write("pattern.ch8", rom.bytes);
    ASSERT_NO_FATAL_FAILURE(startWithWindow({"pattern.ch8"}));
    EXPECT_EQ(awaitCells(grey, rom.cells), rom.cells);
    EXPECT_EQ(program->standardError(), "");
}

TEST_F(WaylandWindow, HeldKeyReachesTheMachineThroughTheKeyMappingFile) {
    writeWatchRom("watch.ch8");
    write("watch", "# Return is input code 13\n13=5\n");
    ASSERT_NO_FATAL_FAILURE(startShowingTheCross({"watch.ch8"}));
    holdKey("Return");
    EXPECT_EQ(awaitCells(grey, crossAndBarCells), crossAndBarCells);
    releaseKey();
    EXPECT_EQ(awaitCells(grey, crossCells), crossCells);
    EXPECT_EQ(program->standardError(), "");
}

TEST_F(WaylandWindow, EscapeQuitsWithStatusZero) {
    writeWatchRom("watch.ch8");
    ASSERT_NO_FATAL_FAILURE(startShowingTheCross({"watch.ch8"}));
    ASSERT_NO_FATAL_FAILURE(pressAndRelease("Escape"));
    EXPECT_EQ(waitForExit(), 0);
    EXPECT_EQ(program->standardError(), "");
}

// The compositor's close request (what its close button or shortcut sends).
// Events are handled in order: once the key pressed behind the request
// shows, the request has been handled and the program lives on.
TEST_F(WaylandWindow, WindowCloseRequestIsIgnored) {
    writeWatchRom("watch.ch8");
    write("watch", "13=5\n");
    ASSERT_NO_FATAL_FAILURE(startShowingTheCross({"watch.ch8"}));
    ASSERT_TRUE(compositor->command(ofTheProgram() + " kill", waitEnd()));
    holdKey("Return");
    EXPECT_EQ(awaitCells(grey, crossAndBarCells), crossAndBarCells);
    EXPECT_TRUE(program->running());
    releaseKey();
    ASSERT_NO_FATAL_FAILURE(pressAndRelease("Escape"));
    EXPECT_EQ(waitForExit(), 0);
    EXPECT_EQ(program->standardError(), "");
}

TEST_F(WaylandWindow, SigtermEndsItWithStatus143) {
    writeWatchRom("watch.ch8");
    ASSERT_NO_FATAL_FAILURE(startShowingTheCross({"watch.ch8"}));
    ::kill(program->id(), SIGTERM);
    EXPECT_EQ(waitForExit(), 128 + SIGTERM);
    EXPECT_EQ(program->standardError(), "");
}

}  // namespace
