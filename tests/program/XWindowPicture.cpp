#include "XWindowPicture.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <string>
#include <vector>

bool isVelmoraWindow(::Display* x, unsigned long window) {
    XWindowAttributes attributes;
    if (!XGetWindowAttributes(x, window, &attributes) || attributes.map_state != IsViewable) return false;
    char* title = nullptr;
    if (!XFetchName(x, window, &title) || title == nullptr) return false;
    const bool titled = std::string(title).rfind("Velmora", 0) == 0;
    XFree(title);
    return titled;
}

std::optional<Screenshot> shownPixels(::Display* x, unsigned long window) {
    const Window root = DefaultRootWindow(x);
    int left = 0, top = 0;
    Window child;
    if (!XTranslateCoordinates(x, window, root, 0, 0, &left, &top, &child)) return std::nullopt;
    XImage* image = XGetImage(x, root, left, top, windowWidth, windowHeight, AllPlanes, ZPixmap);
    if (image == nullptr) return std::nullopt;
    // Each component scaled to 8 bits, whatever the server's masks.
    const auto component = [](unsigned long pixel, unsigned long mask) {
        int shift = 0;
        while (mask != 0 && (mask & 1) == 0) {
            mask >>= 1;
            ++shift;
        }
        return mask == 0 ? 0 : static_cast<int>(((pixel >> shift) & mask) * 255 / mask);
    };
    Screenshot shot{std::vector<Rgb565>(windowWidth * windowHeight, unreadable)};
    for (int y = 0; y < windowHeight; ++y) {
        for (int column = 0; column < windowWidth; ++column) {
            const unsigned long p = XGetPixel(image, column, y);
            shot.pixels[y * windowWidth + column] =
                from8Bit(component(p, image->red_mask), component(p, image->green_mask), component(p, image->blue_mask));
        }
    }
    XDestroyImage(image);
    return shot;
}
