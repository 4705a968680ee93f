// What the window tests see of the program's window, on any display server:
// the ROMs they run, the colours of the window's 16-bit surface, and the
// picture area read back as cells.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// Watches one lit 3x3 cross at cells (1, 2)-(3, 4) in high resolution, then
// shows a 4-cell bar at (8, 2)-(11, 2) while key 5 is held.
extern const std::vector<std::uint8_t> watchRom;
// The picture area while the watch ROM waits (cross) and while key 5 is held
// (crossAndBar), as cellsOf writes it.
extern const std::string crossCells;
extern const std::string crossAndBarCells;

// A colour as the window's 16-bit 5-6-5 surface holds it: 5 bits of red, 6 of
// green, 5 of blue. SDL_MapRGB keeps the top bits of each 8-bit component.
// The 24-bit server's pixels are made from the surface by the SDL in use:
// classic SDL shifts each component back up, leaving the low bits 0, and SDL 2
// repeats the top bits in them (31 becomes 255, not 248). Either way the top
// bits are the surface's, and they are all that the window holds.
struct Rgb565 {
    int r, g, b;
    bool operator==(const Rgb565& o) const { return r == o.r && g == o.g && b == o.b; }
};
Rgb565 from8Bit(int r, int g, int b);
extern const Rgb565 black;
extern const Rgb565 white;  // 31, 63, 31
extern const Rgb565 grey;   // 3, 7, 3
extern const Rgb565 unreadable;  // a pixel not read

constexpr int windowWidth = 320;
constexpr int windowHeight = 240;
constexpr int areaLeft = 32, areaTop = 56, areaWidth = 256, areaHeight = 128;
constexpr int columns = 128, rows = 64;

struct Screenshot {
    std::vector<Rgb565> pixels;  // windowWidth x windowHeight, row-major
    Rgb565 at(int x, int y) const { return pixels[y * windowWidth + x]; }
};

// A picture of any size, as the 16-bit surface's colours, row-major.
struct PixelImage {
    int width = 0, height = 0;
    std::vector<Rgb565> pixels;
};
// A binary PPM image (P6, 8 bits a component), as a screencopy client (grim)
// writes one; nothing when the bytes are not one.
std::optional<PixelImage> fromPpm(const std::string& bytes);

// The expected picture area: the art in the top-left corner, dark elsewhere.
std::string expectedCells(const char* const* art, int artRows);

// The picture area as cells: '#' a white square, '.' one of the background
// colour, '?' anything else (a square of mixed or unexpected colours).
std::string cellsOf(const Screenshot& shot, Rgb565 background);

// Pixels outside the picture area that are not black.
int nonBlackOutsideArea(const Screenshot& shot);

// A picture over all 128x64 cells that no shift, stretch or blur leaves as it
// is: 8x8 blocks of irregular sprite rows, drawn block by block in high
// resolution. The last frame stays on the screen (a jump to itself).
struct PatternRom {
    std::string bytes;
    std::string cells;  // the picture expected, as cellsOf writes it
};

PatternRom patternRom();
