// The program's window as the window tests read it (XWindowPicture.h, its
// cells by WindowPicture.h's rule), for what runs the program from outside
// them: the scripts, the package's tests, the checks of the port and the
// bundles (tests/program/window-tools.sh builds it).
//
//   window-picture [lit|left|hash]
//       One look at the program's window (the top-level one titled Velmora)
//       on the X server of $DISPLAY. Prints
//           lit L dark D mixed M outside O left C hash H
//       the cells of the picture area that are lit, dark (its background)
//       and neither, the window's pixels outside the area that are not
//       black, the column of the left-most lit cell (-1 when none is) and a
//       hash of the whole window, which tells two looks apart when the
//       picture changed; given a name, that one number alone.
//   window-picture --first-frame SECONDS
//       Watches the X server of $DISPLAY for a program's start: prints
//       "ready" once it watches, then, once the window mapped last shows its
//       first frame (a cell of the picture area lit or dark: the program
//       shows its grey area before a ROM has drawn), "mapped T shown T":
//       when the server mapped the first top-level window and when the
//       frame was seen, in milliseconds of CLOCK_MONOTONIC (Python's
//       time.monotonic()).
//   window-picture --screen
//       Reads a screen dump (binary PPM, as grim writes it) on standard
//       input and prints "white W grey G": its pixels of the program's
//       white and of its background grey, wherever the window lies and at
//       whatever scale it is shown.
//
// A window shows a picture when every cell of the area is lit or dark, some
// lit, and nothing outside it is; a screen when it has both white and grey.
// Exit status: 0 a picture (a first frame); 1 none (yet), or none within
// the time; 2 no window of the program's (one look); 3 a wrong call, no
// display, no PPM.
#include <X11/Xlib.h>
#include <poll.h>
#include <time.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <iterator>
#include <optional>
#include <string>
#include <thread>

#include "WindowPicture.h"
#include "XWindowPicture.h"

namespace {

constexpr int usageStatus = 3;

struct Look {
    int lit = 0, dark = 0, mixed = 0, outside = 0, left = -1;
    unsigned long long hash = 0;

    bool showsPicture() const { return mixed == 0 && outside == 0 && lit > 0; }
    // Some cell of the picture area drawn, lit or dark.
    bool showsFirstFrame() const { return lit + dark > 0; }
};

Look lookAt(const Screenshot& shot) {
    Look look;
    const std::string cells = cellsOf(shot, grey);
    int column = 0;
    for (const char cell : cells) {
        if (cell == '\n') {
            column = 0;
            continue;
        }
        if (cell == '#') {
            ++look.lit;
            if (look.left < 0 || column < look.left) look.left = column;
        }
        look.dark += cell == '.';
        look.mixed += cell == '?';
        ++column;
    }
    look.outside = nonBlackOutsideArea(shot);
    look.hash = 14695981039346656037ull;  // FNV-1a over the surface's colours
    for (const Rgb565& pixel : shot.pixels) {
        for (const int component : {pixel.r, pixel.g, pixel.b}) {
            look.hash = (look.hash ^ static_cast<unsigned long long>(component & 0xFF)) * 1099511628211ull;
        }
    }
    return look;
}

// Xlib's own handler would end this process when the window goes between
// two requests (the program ends): the request fails instead.
int keepGoingOnXErrors(::Display*, XErrorEvent*) {
    return 0;
}

::Display* openDisplay() {
    XSetErrorHandler(keepGoingOnXErrors);
    ::Display* x = XOpenDisplay(nullptr);
    if (x == nullptr) {
        const char* name = std::getenv("DISPLAY");
        std::fprintf(stderr, "window-picture: cannot open the display %s\n", name != nullptr ? name : "(unset)");
    }
    return x;
}

// The program's window: the top-most top-level one that isVelmoraWindow.
Window programWindow(::Display* x) {
    Window root, parent, *children = nullptr, found = None;
    unsigned count = 0;
    if (!XQueryTree(x, DefaultRootWindow(x), &root, &parent, &children, &count)) return None;
    for (unsigned k = count; k > 0 && found == None; --k) {
        if (isVelmoraWindow(x, children[k - 1])) found = children[k - 1];
    }
    if (children != nullptr) XFree(children);
    return found;
}

int lookOnce(const std::string& only) {
    ::Display* x = openDisplay();
    if (x == nullptr) return usageStatus;
    const Window window = programWindow(x);
    const std::optional<Screenshot> shot = window == None ? std::nullopt : shownPixels(x, window);
    XCloseDisplay(x);
    if (!shot) {
        std::fprintf(stderr, "window-picture: no window of the program's\n");
        return 2;
    }
    const Look look = lookAt(*shot);
    if (only == "lit") std::printf("%d\n", look.lit);
    else if (only == "left") std::printf("%d\n", look.left);
    else if (only == "hash") std::printf("%llx\n", look.hash);
    else
        std::printf("lit %d dark %d mixed %d outside %d left %d hash %llx\n", look.lit, look.dark, look.mixed,
                    look.outside, look.left, look.hash);
    return look.showsPicture() ? 0 : 1;
}

double monotonicMs() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return now.tv_sec * 1e3 + now.tv_nsec / 1e6;
}

int watchFirstFrame(double seconds) {
    ::Display* x = openDisplay();
    if (x == nullptr) return usageStatus;
    const Window root = DefaultRootWindow(x);
    XSelectInput(x, root, SubstructureNotifyMask);
    XSync(x, False);
    std::printf("ready\n");
    std::fflush(stdout);
    const double end = monotonicMs() + seconds * 1e3;
    Window window = None;  // the top-level window mapped last: SDL may replace its first one as it starts
    double mapped = -1;
    // Looks every 2 ms, however long a look takes, once a window is mapped.
    auto nextLook = std::chrono::steady_clock::now();
    while (monotonicMs() < end) {
        while (XPending(x) > 0) {
            XEvent event;
            XNextEvent(x, &event);
            if (event.type != MapNotify || event.xmap.event != root) continue;
            window = event.xmap.window;
            if (mapped < 0) mapped = monotonicMs();
        }
        if (window == None) {
            pollfd connection = {ConnectionNumber(x), POLLIN, 0};
            ::poll(&connection, 1, 50);
            continue;
        }
        const std::optional<Screenshot> shot = shownPixels(x, window);
        if (shot && lookAt(*shot).showsFirstFrame()) {
            std::printf("mapped %.3f shown %.3f\n", mapped, monotonicMs());
            XCloseDisplay(x);
            return 0;
        }
        nextLook = std::max(nextLook + std::chrono::milliseconds(2), std::chrono::steady_clock::now());
        std::this_thread::sleep_until(nextLook);
    }
    XCloseDisplay(x);
    std::fprintf(stderr, "window-picture: no first frame within %g s (%s)\n", seconds,
                 window == None ? "no window mapped" : "a window mapped");
    return 1;
}

int countScreenColours() {
    const std::string bytes{std::istreambuf_iterator<char>(std::cin), std::istreambuf_iterator<char>()};
    const std::optional<PixelImage> screen = fromPpm(bytes);
    if (!screen) {
        std::fprintf(stderr, "window-picture: no binary PPM on standard input\n");
        return usageStatus;
    }
    int whites = 0, greys = 0;
    for (const Rgb565& pixel : screen->pixels) {
        whites += pixel == white;
        greys += pixel == grey;
    }
    std::printf("white %d grey %d\n", whites, greys);
    return whites > 0 && greys > 0 ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    const std::string option = argc > 1 ? argv[1] : "";
    if (argc == 3 && option == "--first-frame") return watchFirstFrame(std::atof(argv[2]));
    if (argc == 2 && option == "--screen") return countScreenColours();
    if (argc == 1 || (argc == 2 && (option == "lit" || option == "left" || option == "hash"))) return lookOnce(option);
    std::fprintf(stderr, "usage: window-picture [lit|left|hash] | --first-frame SECONDS | --screen\n");
    return usageStatus;
}
