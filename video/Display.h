// The output window: a 320x240 surface at 16 bits per pixel. The machine's
// 128x64 cells fill a 256x128 picture area at (32, 56), each cell a
// scale x scale square, lit cells white on dark grey, the rest black.
//
// Frames are double-buffered by habit rather than by SDL: present() flips and
// then repaints the picture area grey for the next frame. So a frame shows
// on black only after start or after clear(), and on grey otherwise.
#pragma once

#include <cstdint>

struct SDL_Surface;     // only Display.cpp needs the full type
struct SdlSurroundings;  // host/Surroundings.h

class Display {
public:
    // Starts SDL's video and joystick subsystems, opens joystick 0, hides the
    // cursor and sets the video mode. width and height are the picture's size
    // in cells; the mode is 320x240x16 whatever they say. The surroundings
    // are what settleSdlBeforeInit (host/Surroundings.h) returned.
    Display(int width, int height, int scale, const SdlSurroundings& surroundings);

    // Draws on a surface made elsewhere, without starting SDL: for drawing
    // checks on surfaces of other pixel formats.
    Display(SDL_Surface* surface, int scale);

    // False when SDL could not start, found no display (only a driver that
    // shows nothing: host/VideoDriverPolicy.h) or gave no video mode; the
    // reason has been written to standard error and the display must not be drawn on.
    bool isOpen() const { return screen != nullptr; }

    void drawPixel(int x, int y, std::uint8_t r, std::uint8_t g, std::uint8_t b);
    void putPixel(int x, int y, std::uint8_t r, std::uint8_t g, std::uint8_t b);
    void clear();
    void present();

    SDL_Surface* surface() const { return screen; }

private:
    SDL_Surface* screen = nullptr;  // owned by SDL, released by SDL_Quit
    int scale;                      // side of one cell's square, in screen pixels
};
