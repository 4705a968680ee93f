#include "XSession.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>

#include <chrono>
#include <thread>
#include <utility>

#include "XWindowPicture.h"

namespace {

// Xlib's own handler ends the process on any error. A window can go at any
// moment (the program quits, or SDL replaces a window while it starts), and a
// request that names it then fails: the call reports the failure, and the
// test goes on to its own checks and its cleanup.
int keepGoingOnXErrors(::Display*, XErrorEvent*) {
    return 0;
}

}  // namespace

XSession::XSession() {
    XSetErrorHandler(keepGoingOnXErrors);
    if (server.name.empty()) {
        why = "Xvfb did not start";
        return;
    }
    x = XOpenDisplay(server.name.c_str());
    if (x == nullptr) {
        why = "cannot open the display " + server.name;
        return;
    }
    int event, error, major, minor;
    if (!XTestQueryExtension(x, &event, &error, &major, &minor)) {
        why = "the X server has no XTest";
        return;
    }
    // A key held by XTest would repeat after a while; SDL folds repeats
    // into one press, but the test's keys are held for as long as a slow
    // machine takes to show them, and need no repeats to undo.
    XAutoRepeatOff(x);
}

XSession::~XSession() {
    if (x != nullptr) XCloseDisplay(x);
}

std::unique_ptr<DisplaySession> openXSession() {
    return std::make_unique<XSession>();
}

// The process that made a window, as the window says (_NET_WM_PID, which
// both SDLs set); 0 when it does not say.
pid_t XSession::ownerOf(unsigned long candidate) {
    Atom type;
    int format;
    unsigned long count, left;
    unsigned char* data = nullptr;
    pid_t owner = 0;
    if (XGetWindowProperty(x, candidate, XInternAtom(x, "_NET_WM_PID", False), 0, 1, False, XA_CARDINAL, &type,
                           &format, &count, &left, &data) == Success &&
        data != nullptr) {
        if (format == 32 && count == 1) owner = static_cast<pid_t>(*reinterpret_cast<unsigned long*>(data));
        XFree(data);
    }
    return owner;
}

// The program's window as a window manager sees it: a top-level window on
// the screen titled Velmora, made by the program's process.
bool XSession::isTheProgramsWindow(unsigned long candidate, pid_t pid) {
    return isVelmoraWindow(x, candidate) && ownerOf(candidate) == pid;
}

bool XSession::findWindow(Program& program, Clock::time_point end) {
    window = None;
    while (Clock::now() < end && program.running()) {
        Window root, parent, *children = nullptr;
        unsigned count = 0;
        if (XQueryTree(x, DefaultRootWindow(x), &root, &parent, &children, &count)) {
            for (unsigned k = 0; k < count && window == None; ++k) {
                if (isTheProgramsWindow(children[k], program.id())) window = children[k];
            }
            if (children != nullptr) XFree(children);
        }
        if (window != None) {
            XSetInputFocus(x, window, RevertToPointerRoot, CurrentTime);
            XSync(x, False);
            return true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

bool XSession::titled(Program&, const std::string& title, Clock::time_point end) {
    return sleepUntil(
        [&] {
            char* name = nullptr;
            if (!XFetchName(x, window, &name) || name == nullptr) return false;
            const bool same = title == name;
            XFree(name);
            return same;
        },
        end);
}

std::optional<std::string> XSession::iconTitle() {
    char* name = nullptr;
    if (!XGetIconName(x, window, &name) || name == nullptr) return std::nullopt;
    std::string title = name;
    XFree(name);
    return title;
}

// What the screen shows where the window is (XWindowPicture.h).
std::optional<DisplaySession::Picture> XSession::picture(Program&, Clock::time_point) {
    XWindowAttributes attributes;
    if (!XGetWindowAttributes(x, window, &attributes)) return std::nullopt;
    std::optional<Screenshot> shot = shownPixels(x, window);
    if (!shot) return std::nullopt;
    return Picture{std::move(*shot), attributes.width == windowWidth && attributes.height == windowHeight};
}

unsigned XSession::keyCode(const std::string& key) {
    return XKeysymToKeycode(x, XStringToKeysym(key.c_str()));
}

// A key pressed or released on the server's keyboard, as a user types it;
// it goes to the window that has the keyboard.
void XSession::typeKeyCode(unsigned key, bool press) {
    XTestFakeKeyEvent(x, key, press ? True : False, CurrentTime);
    XFlush(x);
}

bool XSession::pressAndRelease(const std::string& key, Clock::time_point) {
    holdKey(key);
    releaseKey(key);
    return true;
}

bool XSession::pressWithControl(const std::string& key, Clock::time_point end) {
    holdKey("Control_L");
    pressAndRelease(key, end);
    releaseKey("Control_L");
    return true;
}

unsigned XSession::keyGiving(const std::string& symbol, const std::string& replaced) {
    const KeySym wanted = XStringToKeysym(symbol.c_str());
    if (const KeyCode existing = XKeysymToKeycode(x, wanted); existing != 0) return existing;
    const KeyCode key = XKeysymToKeycode(x, XStringToKeysym(replaced.c_str()));
    if (key == 0) return 0;
    KeySym only = wanted;
    XChangeKeyboardMapping(x, key, 1, &only, 1);
    XSync(x, False);
    return key;
}

bool XSession::requestClose(Program&, Clock::time_point) {
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom(x, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = static_cast<long>(XInternAtom(x, "WM_DELETE_WINDOW", False));
    event.xclient.data.l[1] = CurrentTime;
    XSendEvent(x, window, False, NoEventMask, &event);
    // Handled by the server before the keys the test types next.
    XSync(x, False);
    return true;
}
