// What the window showed. SDL_Flip hands the surface to the screen, so a copy
// of the surface taken as SDL_Flip is called is the frame the user saw. The
// test binary is linked with the linker's --wrap=SDL_Flip: every SDL_Flip of
// the program goes through the recorder here first and then on to SDL's own,
// so nothing else changes. On the dummy video driver the flip itself shows
// nothing, and without this copy a frame could not be seen at all, since
// Display::present repaints the picture area right after flipping.
#pragma once

#include <cstdint>
#include <vector>

struct SDL_Surface;

// The 16-bit pixels of a surface, row by row.
struct SurfacePixels {
    int width = 0;
    int height = 0;
    std::vector<std::uint16_t> pixels;

    std::uint16_t at(int x, int y) const { return pixels[static_cast<std::size_t>(y * width + x)]; }
};

// A copy of a 16-bit surface's pixels as they are now; empty for any other
// pixel size.
SurfacePixels copyPixels(SDL_Surface* surface);

// The surface as it was at the latest SDL_Flip, and how many flips there have
// been in this process.
const SurfacePixels& lastShownFrame();
int shownFrameCount();
