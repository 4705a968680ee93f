// Where the picture sits in the window. The window is a 320x240 surface at 16
// bits per pixel, the handheld's screen. The program draws each of the
// machine's 128x64 cells as a 2x2 square, so the picture fills a 256x128 area
// in the middle: (320 - 256) / 2 = 32 from the left, (240 - 128) / 2 = 56
// from the top. Everything outside that area stays black.
#pragma once

constexpr int screenWidth = 320;
constexpr int screenHeight = 240;
constexpr int screenBitsPerPixel = 16;

constexpr int windowCellScale = 2;  // side of a cell's square in the program's window, in pixels

constexpr int pictureLeft = 32;
constexpr int pictureTop = 56;
constexpr int pictureWidth = 256;
constexpr int pictureHeight = 128;

// The picture's top-left corner in cells of the scale: at any scale s the
// square of cell (x, y) starts at (s * (x + 16), s * (y + 28)), which is the
// picture area's corner at the program's scale.
constexpr int pictureCellOffsetX = pictureLeft / windowCellScale;
constexpr int pictureCellOffsetY = pictureTop / windowCellScale;
