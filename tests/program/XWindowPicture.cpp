#include "XWindowPicture.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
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

namespace {

// One colour component of the server's pixels: where its bits lie (its
// mask), worked out once an image, and how its value scales to 8 bits.
class Component {
public:
    explicit Component(unsigned long mask) : bits(mask) {
        while (bits != 0 && (bits & 1) == 0) {
            bits >>= 1;
            ++shift;
        }
    }
    int of(unsigned long pixel) const {
        return bits == 0 ? 0 : static_cast<int>(((pixel >> shift) & bits) * 255 / bits);
    }

private:
    unsigned long bits;
    int shift = 0;
};

// A pixel of the image: read from its bytes where it holds 16 or 32 bits a
// pixel in this machine's byte order, as Xvfb's images do (what XGetPixel
// gives, without a call for each of the window's pixels: a look every 2 ms
// while a program starts must take little of that); through XGetPixel
// otherwise.
unsigned long pixelAt(XImage* image, int column, int y) {
    const std::uint16_t one = 1;
    const int nativeOrder = *reinterpret_cast<const unsigned char*>(&one) == 1 ? LSBFirst : MSBFirst;
    const char* row = image->data + static_cast<std::ptrdiff_t>(y) * image->bytes_per_line;
    if (image->byte_order == nativeOrder && image->bits_per_pixel == 32) {
        std::uint32_t pixel;
        std::memcpy(&pixel, row + 4 * column, sizeof pixel);
        return pixel;
    }
    if (image->byte_order == nativeOrder && image->bits_per_pixel == 16) {
        std::uint16_t pixel;
        std::memcpy(&pixel, row + 2 * column, sizeof pixel);
        return pixel;
    }
    return XGetPixel(image, column, y);
}

}  // namespace

std::optional<Screenshot> shownPixels(::Display* x, unsigned long window) {
    const Window root = DefaultRootWindow(x);
    int left = 0, top = 0;
    Window child;
    if (!XTranslateCoordinates(x, window, root, 0, 0, &left, &top, &child)) return std::nullopt;
    XImage* image = XGetImage(x, root, left, top, windowWidth, windowHeight, AllPlanes, ZPixmap);
    if (image == nullptr) return std::nullopt;
    const Component red(image->red_mask), green(image->green_mask), blue(image->blue_mask);
    Screenshot shot;
    shot.pixels.reserve(windowWidth * windowHeight);
    for (int y = 0; y < windowHeight; ++y) {
        for (int column = 0; column < windowWidth; ++column) {
            const unsigned long p = pixelAt(image, column, y);
            shot.pixels.push_back(from8Bit(red.of(p), green.of(p), blue.of(p)));
        }
    }
    XDestroyImage(image);
    return shot;
}
