// Whole-program tests: the built velmora binary runs in its own Xvfb server,
// as a user would run it, and is watched and driven from outside as a user
// would: its window as the screen shows it, keys typed into it (XTest, the
// server's own input path) and a window manager's close request. The same
// tests run on either SDL 1.2, classic or sdl12-compat, whichever the
// program loads; they rely on nothing but what reaches the screen and the X
// properties a window manager reads. Every wait has a deadline, and the
// server and the program die with the test process, however it ends.
#include <gtest/gtest.h>
// Xlib after gtest: its macros (None, Bool, True) would clash with gtest's names.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "../ScopedEnvironment.h"
#include "ProgramRoms.h"
#include "ProgramRun.h"
#include "WindowPicture.h"
#include "XServer.h"
#include "host/Surroundings.h"

namespace {

// Xlib's own handler ends the process on any error. A window can go at any
// moment (the program quits, or SDL replaces a window while it starts), and a
// request that names it then fails: the call reports the failure, and the
// test goes on to its own checks and its cleanup.
int keepGoingOnXErrors(::Display*, XErrorEvent*) {
    return 0;
}

class WholeProgram : public ::testing::Test {
protected:
    void SetUp() override {
        testEnd = Clock::now() + testBudget;
        XSetErrorHandler(keepGoingOnXErrors);
        ASSERT_FALSE(server.name.empty()) << "Xvfb did not start";
        x = XOpenDisplay(server.name.c_str());
        ASSERT_NE(x, nullptr);
        int event, error, major, minor;
        ASSERT_TRUE(XTestQueryExtension(x, &event, &error, &major, &minor)) << "the X server has no XTest";
        // A key held by XTest would repeat after a while; SDL folds repeats
        // into one press, but the test's keys are held for as long as a
        // slow machine takes to show them, and need no repeats to undo.
        XAutoRepeatOff(x);
        char directoryTemplate[] = "/tmp/velmora-program-XXXXXX";
        ASSERT_NE(::mkdtemp(directoryTemplate), nullptr);
        directory = directoryTemplate;
    }
    void TearDown() override {
        program.reset();
        if (x != nullptr) XCloseDisplay(x);
        std::error_code ignored;
        if (!directory.empty()) std::filesystem::remove_all(directory, ignored);
    }

    // When the wait that starts now ends.
    Clock::time_point waitEnd() const { return earlier(Clock::now() + deadline, testEnd); }

    void write(const std::string& name, const std::string& bytes) {
        std::ofstream(directory + "/" + name, std::ios::binary) << bytes;
    }
    void writeWatchRom(const std::string& name) {
        write(name, std::string(watchRom.begin(), watchRom.end()));
    }
    ProgramOptions onTheServer() const { return inAWindow({{"DISPLAY", server.name}}, directory); }
    std::unique_ptr<Program> start(const std::vector<std::string>& arguments,
                                   const std::vector<int>& closedDescriptors = {}) {
        return std::make_unique<Program>(arguments, directory, onTheServer().closing(closedDescriptors));
    }

    // The set-up most tests share: the program started on the arguments
    // (program), its window found (window) and given the keyboard, as a
    // user's click would. Wrap the call in ASSERT_NO_FATAL_FAILURE: without a
    // window the test ends here.
    void startWithWindow(const std::vector<std::string>& arguments) {
        program = start(arguments);
        window = findWindow(*program);
        ASSERT_NE(window, None) << program->standardError();
    }

    // That, and the watch ROM's first frame seen: the cross on black.
    void startShowingTheCross(const std::vector<std::string>& arguments) {
        ASSERT_NO_FATAL_FAILURE(startWithWindow(arguments));
        ASSERT_EQ(awaitCells(*program, window, black, crossCells), crossCells);
    }

    int waitForExit(Program& program) { return program.waitForExit(waitEnd()); }

    // The process that made a window, as the window says (_NET_WM_PID, which
    // both SDLs set); 0 when it does not say.
    pid_t ownerOf(Window window) {
        Atom type;
        int format;
        unsigned long count, left;
        unsigned char* data = nullptr;
        pid_t owner = 0;
        if (XGetWindowProperty(x, window, XInternAtom(x, "_NET_WM_PID", False), 0, 1, False, XA_CARDINAL, &type,
                               &format, &count, &left, &data) == Success &&
            data != nullptr) {
            if (format == 32 && count == 1) owner = static_cast<pid_t>(*reinterpret_cast<unsigned long*>(data));
            XFree(data);
        }
        return owner;
    }

    // The program's window as a window manager sees it: a top-level window
    // on the screen (mapped), titled Velmora, made by the program's process.
    Window findWindow(Program& program) {
        const auto end = waitEnd();
        while (Clock::now() < end && program.running()) {
            Window root, parent, *children = nullptr;
            unsigned count = 0;
            Window found = None;
            if (XQueryTree(x, DefaultRootWindow(x), &root, &parent, &children, &count)) {
                for (unsigned k = 0; k < count && found == None; ++k) {
                    if (isTheProgramsWindow(children[k], program.id())) found = children[k];
                }
                if (children != nullptr) XFree(children);
            }
            if (found != None) {
                XSetInputFocus(x, found, RevertToPointerRoot, CurrentTime);
                XSync(x, False);
                return found;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return None;
    }

    bool isTheProgramsWindow(Window candidate, pid_t pid) {
        XWindowAttributes attributes;
        if (!XGetWindowAttributes(x, candidate, &attributes) || attributes.map_state != IsViewable) return false;
        if (ownerOf(candidate) != pid) return false;
        char* title = nullptr;
        if (!XFetchName(x, candidate, &title) || title == nullptr) return false;
        const bool titled = std::string(title).rfind("Velmora", 0) == 0;
        XFree(title);
        return titled;
    }

    // What the screen shows where the window is: the window's own pixels and
    // those of anything SDL put inside it.
    Screenshot screenshot(Window window) {
        Screenshot shot{std::vector<Rgb565>(windowWidth * windowHeight, unreadable)};
        const Window root = DefaultRootWindow(x);
        int left = 0, top = 0;
        Window child;
        if (!XTranslateCoordinates(x, window, root, 0, 0, &left, &top, &child)) return shot;
        XImage* image = XGetImage(x, root, left, top, windowWidth, windowHeight, AllPlanes, ZPixmap);
        if (image == nullptr) return shot;
        // Each component scaled to 8 bits, whatever the server's masks.
        const auto component = [](unsigned long pixel, unsigned long mask) {
            int shift = 0;
            while (mask != 0 && (mask & 1) == 0) { mask >>= 1; ++shift; }
            return static_cast<int>(((pixel >> shift) & mask) * 255 / mask);
        };
        for (int y = 0; y < windowHeight; ++y) {
            for (int xx = 0; xx < windowWidth; ++xx) {
                const unsigned long p = XGetPixel(image, xx, y);
                shot.pixels[y * windowWidth + xx] = from8Bit(component(p, image->red_mask),
                                                             component(p, image->green_mask),
                                                             component(p, image->blue_mask));
            }
        }
        XDestroyImage(image);
        return shot;
    }

    // Screenshots until the picture area shows the cells expected on the
    // background given; the last one's cells when the deadline passes.
    std::string awaitCells(Program& program, Window window, Rgb565 background, const std::string& expected) {
        const auto end = waitEnd();
        std::string cells;
        do {
            const Screenshot shot = screenshot(window);
            cells = cellsOf(shot, background);
            if (cells == expected) {
                EXPECT_EQ(nonBlackOutsideArea(shot), 0) << "the window outside the picture area is black";
                return cells;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        } while (Clock::now() < end && program.running());
        return cells;
    }

    // A key pressed or released on the server's keyboard, as a user types
    // it; it goes to the window that has the keyboard.
    void typeKeyCode(KeyCode key, bool press) {
        XTestFakeKeyEvent(x, key, press ? True : False, CurrentTime);
        XFlush(x);
    }
    void typeKey(KeySym key, bool press) { typeKeyCode(XKeysymToKeycode(x, key), press); }
    void pressAndRelease(KeySym key) {
        typeKey(key, true);
        typeKey(key, false);
    }

    // The keyboard's key that gives the symbol. When the server's keyboard
    // has none, the key that gives another symbol is made to give it, as
    // another keyboard layout would. Call before the program starts: SDL
    // reads the keyboard's map when it starts.
    KeyCode keyGiving(KeySym symbol, KeySym replaced) {
        if (const KeyCode existing = XKeysymToKeycode(x, symbol); existing != 0) return existing;
        const KeyCode key = XKeysymToKeycode(x, replaced);
        if (key == 0) return 0;
        KeySym only = symbol;
        XChangeKeyboardMapping(x, key, 1, &only, 1);
        XSync(x, False);
        return key;
    }

    // What a window manager sends when the user clicks the close button.
    void requestClose(Window window) {
        XEvent event{};
        event.xclient.type = ClientMessage;
        event.xclient.window = window;
        event.xclient.message_type = XInternAtom(x, "WM_PROTOCOLS", False);
        event.xclient.format = 32;
        event.xclient.data.l[0] = static_cast<long>(XInternAtom(x, "WM_DELETE_WINDOW", False));
        event.xclient.data.l[1] = CurrentTime;
        XSendEvent(x, window, False, NoEventMask, &event);
        XFlush(x);
    }

    Clock::time_point testEnd;
    XServer server;
    ::Display* x = nullptr;
    std::string directory;
    std::unique_ptr<Program> program;  // set by startWithWindow
    Window window = None;
};

// The icon title is classic SDL's: SDL 2 has none, so on sdl12-compat the
// window has no icon title at all, and a window manager shows the title.
TEST_F(WholeProgram, OpensItsCaptionedWindowAndDrawsTheFirstFrameOnBlack) {
    writeWatchRom("watch.ch8");
    ASSERT_NO_FATAL_FAILURE(startWithWindow({"watch.ch8"}));

    char* title = nullptr;
    ASSERT_TRUE(XFetchName(x, window, &title));
    EXPECT_STREQ(title, "Velmora 0.01WIP");
    XFree(title);
    char* iconTitle = nullptr;
    if (sdlIsCompatibilityLayer()) {
        EXPECT_FALSE(XGetIconName(x, window, &iconTitle)) << iconTitle;
    } else {
        ASSERT_TRUE(XGetIconName(x, window, &iconTitle));
        EXPECT_STREQ(iconTitle, "Quintrelle");
    }
    if (iconTitle != nullptr) XFree(iconTitle);
    XWindowAttributes attributes;
    ASSERT_TRUE(XGetWindowAttributes(x, window, &attributes));
    EXPECT_EQ(attributes.width, 320);
    EXPECT_EQ(attributes.height, 240);

    // The first frame has no grey: present paints it only after the flip.
    EXPECT_EQ(awaitCells(*program, window, black, crossCells), crossCells);
    EXPECT_TRUE(program->running());
}

TEST_F(WholeProgram, HeldKeyReachesTheMachineThroughTheKeyMappingFile) {
    writeWatchRom("watch.ch8");
    write("watch", "# Return is input code 13\n13=5\n");
    ASSERT_NO_FATAL_FAILURE(startShowingTheCross({"watch.ch8"}));

    // Frames after the first show the lit squares on the grey area.
    typeKey(XK_Return, true);
    EXPECT_EQ(awaitCells(*program, window, grey, crossAndBarCells), crossAndBarCells);
    typeKey(XK_Return, false);
    EXPECT_EQ(awaitCells(*program, window, grey, crossCells), crossCells);
    EXPECT_EQ(program->standardError(), "");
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
TEST_F(WholeProgram, TheKeysWithSymbolsBelow18ArriveAsTheirInputCodes) {
    const bool sdl2 = sdlIsCompatibilityLayer();
    const struct {
        const char* name;
        KeySym symbol;
        KeySym place;  // the key made to give the symbol where no key gives it
        int inputCode;
        bool arrives;  // else it is a key SDL has no symbol for
    } cases[] = {
        {"Backspace", XK_BackSpace, XK_BackSpace, 8, true},
        {"Tab", XK_Tab, XK_Tab, 9, true},
        {"Clear", XK_Clear, XK_Num_Lock, 12, !sdl2},
        {"Return", XK_Return, XK_Return, 13, true},
    };
    writeWatchRom("watch.ch8");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const KeyCode key = keyGiving(c.symbol, c.place);
        ASSERT_NE(key, 0) << "no key of the keyboard can give it";
        write("watch", std::to_string(c.inputCode) + "=5\n" + (c.arrives ? "" : "13=5\n"));
        ASSERT_NO_FATAL_FAILURE(startShowingTheCross({"watch.ch8"}));
        if (c.arrives) {
            typeKeyCode(key, true);
            EXPECT_EQ(awaitCells(*program, window, grey, crossAndBarCells), crossAndBarCells);
            typeKeyCode(key, false);
        } else {
            typeKey(XK_Return, true);
            EXPECT_EQ(awaitCells(*program, window, grey, crossAndBarCells), crossAndBarCells);
            typeKeyCode(key, true);  // no key now, with Return still down
            EXPECT_EQ(awaitCells(*program, window, grey, crossCells), crossCells);
            typeKeyCode(key, false);
            typeKey(XK_Return, false);
        }
        EXPECT_EQ(awaitCells(*program, window, grey, crossCells), crossCells);
        pressAndRelease(XK_Escape);
        EXPECT_EQ(waitForExit(*program), 0);
    }
}

TEST_F(WholeProgram, EscapeQuitsWithStatusZero) {
    writeWatchRom("watch.ch8");
    ASSERT_NO_FATAL_FAILURE(startWithWindow({"watch.ch8"}));
    pressAndRelease(XK_Escape);
    EXPECT_EQ(waitForExit(*program), 0);
}

TEST_F(WholeProgram, WindowCloseRequestIsIgnored) {
    writeWatchRom("watch.ch8");
    write("watch", "13=5\n");
    ASSERT_NO_FATAL_FAILURE(startShowingTheCross({"watch.ch8"}));

    // Events are handled in order: once the key press behind the close
    // request shows, the request has been handled and the program lives on.
    requestClose(window);
    XSync(x, False);
    typeKey(XK_Return, true);
    EXPECT_EQ(awaitCells(*program, window, grey, crossAndBarCells), crossAndBarCells);
    EXPECT_TRUE(program->running());

    pressAndRelease(XK_Escape);
    EXPECT_EQ(waitForExit(*program), 0);
}

// Ctrl+C and Ctrl+\ typed into the window are keys like any other, whose
// symbols lie beyond the key map: no signal, no key. The terminal that
// started the program is where they are signals.
TEST_F(WholeProgram, CtrlCAndCtrlBackslashInTheWindowAreNoSignals) {
    writeWatchRom("watch.ch8");
    write("watch", "13=5\n");
    ASSERT_NO_FATAL_FAILURE(startShowingTheCross({"watch.ch8"}));
    for (const KeySym key : {XK_c, XK_backslash}) {
        typeKey(XK_Control_L, true);
        pressAndRelease(key);
        typeKey(XK_Control_L, false);
    }
    // Events are handled in order: once the Return behind them shows, they
    // have been handled and the program lives on.
    typeKey(XK_Return, true);
    EXPECT_EQ(awaitCells(*program, window, grey, crossAndBarCells), crossAndBarCells);
    EXPECT_TRUE(program->running());
    typeKey(XK_Return, false);

    pressAndRelease(XK_Escape);
    EXPECT_EQ(waitForExit(*program), 0);
    EXPECT_EQ(program->standardError(), "");
}

// A stop request from outside (a session that ends, kill) ends the program
// as a stop should: status 128 + SIGTERM, and nothing said.
TEST_F(WholeProgram, SigtermEndsItWithStatus143) {
    writeWatchRom("watch.ch8");
    ASSERT_NO_FATAL_FAILURE(startShowingTheCross({"watch.ch8"}));
    ::kill(program->id(), SIGTERM);
    EXPECT_EQ(waitForExit(*program), 128 + SIGTERM);
    EXPECT_EQ(program->standardError(), "");
}

TEST_F(WholeProgram, MissingRomSaysBadFileAndExitsWithOne) {
    program = start({"no-such.ch8"});
    EXPECT_EQ(waitForExit(*program), 1);
    EXPECT_EQ(program->standardError(), "bad file\nno-such.ch8: No such file or directory\n");
}

// SDL passes over x11 where it cannot open the X display, here for want of a
// descriptor for the connection, and falls back on a driver that shows
// nothing (offscreen on sdl12-compat). The line names the display that could
// not be opened. Classic SDL fails in its x11 driver itself, with a reason
// of its own.
TEST_F(WholeProgram, AnXDisplayOpenedWithoutADescriptorLeftIsNamed) {
#if defined(__SANITIZE_ADDRESS__)
    // The sanitizers' runtime reads files of its own as the program starts
    // and reports a fault where it cannot.
    GTEST_SKIP() << "the sanitizers need more descriptors than the limit leaves";
#endif
    writeWatchRom("watch.ch8");
    program = std::make_unique<Program>(std::vector<std::string>{"watch.ch8"}, directory, onTheServer().descriptorLimit(4));
    EXPECT_EQ(waitForExit(*program), 1) << program->standardError();
    const std::string errors = program->standardError();
    const std::size_t last = errors.rfind('\n', errors.size() >= 2 ? errors.size() - 2 : 0);
    const std::string lastLine = errors.substr(last == std::string::npos ? 0 : last + 1);
    const std::string named = "SDL_Init failed: No display: SDL could not open the X display " + server.name +
                              " that DISPLAY names\n";
    if (lastLine != "SDL_Init failed: Couldn't open X11 display\n") {
        EXPECT_EQ(lastLine, named) << errors;
    }
}

// A launcher may start the program with standard streams closed (2>&-). The
// X connection must not take their place: diagnostics written there would
// wedge it, and the program would hang instead of ending.
TEST_F(WholeProgram, ClosedStandardStreamsDoNotHoldTheProgram) {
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
        auto program = start({c.rom}, c.closed);
        if (c.quitWithEscape) {
            ASSERT_NE(findWindow(*program), None);
            pressAndRelease(XK_Escape);
        }
        EXPECT_EQ(waitForExit(*program), c.status);
    }
}

// No argument: test.rom in the working directory. No key mapping file at all
// (neither test nor keymapping exists) and it runs all the same.
TEST_F(WholeProgram, RunsTestRomWithoutAnyKeyMappingFile) {
    writeWatchRom("test.rom");
    ASSERT_NO_FATAL_FAILURE(startShowingTheCross({}));
    pressAndRelease(XK_Escape);
    EXPECT_EQ(waitForExit(*program), 0);
    EXPECT_EQ(program->standardError(), "");
}

// How SDL presents the picture: as the program settles it, or as the user
// asks SDL through its own settings. Classic SDL reads neither setting; on
// sdl12-compat the program presents through SDL 2's software renderer on
// X11, and the user can ask for SDL 2's OpenGL renderer instead, which SDL
// would choose by itself. Each way shows the same picture, exactly.
struct Presentation {
    const char* name;
    std::vector<std::pair<const char*, const char*>> userSettings;
};

void PrintTo(const Presentation& presentation, std::ostream* out) {
    *out << presentation.name;
}

class WholeProgramPresentation : public WholeProgram, public ::testing::WithParamInterface<Presentation> {};

TEST_P(WholeProgramPresentation, EveryCellShowsExactly) {
    ScopedEnvironment environment;
    environment.clear("SDL_RENDER_DRIVER");
    environment.clear("SDL_FRAMEBUFFER_ACCELERATION");
    for (const auto& [name, value] : GetParam().userSettings) environment.set(name, value);
    const PatternRom rom = patternRom();
    write("pattern.ch8", rom.bytes);
    ASSERT_NO_FATAL_FAILURE(startWithWindow({"pattern.ch8"}));
    // Every pixel of the picture area is the white or the grey of its cell,
    // and every pixel outside it black.
    EXPECT_EQ(awaitCells(*program, window, grey, rom.cells), rom.cells);
}

INSTANTIATE_TEST_SUITE_P(
    Ways, WholeProgramPresentation,
    ::testing::Values(Presentation{"AsTheProgramSettlesIt", {}},
                      Presentation{"ThroughOpenGl",
                                   {{"SDL_RENDER_DRIVER", "opengl"}, {"SDL_FRAMEBUFFER_ACCELERATION", "1"}}}),
    [](const ::testing::TestParamInfo<Presentation>& info) { return std::string(info.param.name); });

}  // namespace
