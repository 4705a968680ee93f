// Looks at the program's window on an X server from outside, as the
// installed package's test does (debian/tests/demo-window, which builds it):
//
//   window-colours DISPLAY
//
// finds the top-level window whose title starts with "Velmora", reads its
// 320x240 pixels and prints one line
//
//   black B grey G white W other O hash H
//
// counting the pixels of each of the program's colours and giving a hash of
// the whole picture, so that two calls tell whether it changed. The colours
// pass through the window's 16 bits per pixel and the SDL in use widens them
// back its own way (white may read 248,252,248 or 255,255,255), so each is
// matched with some room. Exit status 2 when there is no such window (yet).
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <stdio.h>
#include <string.h>

enum { windowWidth = 320, windowHeight = 240 };

static Window findWindow(Display* x) {
    Window root, parent, *children = NULL, found = None;
    unsigned count = 0;
    if (!XQueryTree(x, DefaultRootWindow(x), &root, &parent, &children, &count)) return None;
    for (unsigned k = 0; k < count && found == None; ++k) {
        char* title = NULL;
        if (XFetchName(x, children[k], &title) && title != NULL) {
            if (strncmp(title, "Velmora", 7) == 0) found = children[k];
            XFree(title);
        }
    }
    if (children != NULL) XFree(children);
    return found;
}

// A colour component of the pixel, scaled to 0-255 from its mask's width.
static int component(unsigned long pixel, unsigned long mask) {
    int shift = 0;
    while (mask != 0 && (mask & 1) == 0) {
        mask >>= 1;
        ++shift;
    }
    return mask == 0 ? 0 : (int)(((pixel >> shift) & mask) * 255 / mask);
}

static int ignoreError(Display* x, XErrorEvent* error) {
    (void)x;
    (void)error;
    return 0;
}

static int within(int value, int low, int high) { return value >= low && value <= high; }

int main(int argc, char** argv) {
    if (argc != 2) {
        fprintf(stderr, "usage: %s DISPLAY\n", argv[0]);
        return 1;
    }
    Display* x = XOpenDisplay(argv[1]);
    if (x == NULL) {
        fprintf(stderr, "%s: cannot open display %s\n", argv[0], argv[1]);
        return 1;
    }
    // A window that goes away or is not shown yet between the look-up and
    // the read is no window yet: Xlib's own handler would end this program.
    XSetErrorHandler(ignoreError);
    Window window = findWindow(x);
    XImage* image = window == None ? NULL
                                   : XGetImage(x, window, 0, 0, windowWidth, windowHeight, AllPlanes, ZPixmap);
    if (image == NULL) {
        XCloseDisplay(x);
        return 2;
    }
    unsigned long black = 0, grey = 0, white = 0, other = 0, hash = 5381;
    for (int y = 0; y < windowHeight; ++y) {
        for (int column = 0; column < windowWidth; ++column) {
            const unsigned long p = XGetPixel(image, column, y);
            const int r = component(p, image->red_mask), g = component(p, image->green_mask),
                      b = component(p, image->blue_mask);
            hash = hash * 33 + (unsigned long)(r << 16 | g << 8 | b);
            if (r == 0 && g == 0 && b == 0) ++black;
            else if (within(r, 16, 40) && within(g, 16, 40) && within(b, 16, 40)) ++grey;  // 30,30,30
            else if (r >= 240 && g >= 240 && b >= 240) ++white;
            else ++other;
        }
    }
    XDestroyImage(image);
    XCloseDisplay(x);
    printf("black %lu grey %lu white %lu other %lu hash %lx\n", black, grey, white, other, hash);
    return 0;
}
