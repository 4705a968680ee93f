#include "video/Display.h"

#include <SDL.h>

#include <iostream>

#include "host/NameText.h"
#include "host/Surroundings.h"
#include "video/CellColours.h"
#include "video/WindowLayout.h"

namespace {

constexpr SDL_Rect pictureArea = {pictureLeft, pictureTop, pictureWidth, pictureHeight};

// SDL's text can hold what the user wrote: sdl12-compat names the drivers of
// SDL_VIDEODRIVER in it ("x11 not available"). Quoted as a name is, a
// newline or an escape there cannot split the report or reach the terminal.
void reportSdlFailure(const char* call) {
    std::cerr << call << " failed: " << nameText(SDL_GetError()) << std::endl;
}

}  // namespace

Display::Display(int /*width*/, int /*height*/, int scale, const SdlSurroundings& surroundings) : scale(scale) {
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_JOYSTICK) < 0) {
        reportSdlFailure("SDL_Init");
        return;
    }
    char driverName[32] = "";
    const char* driver = SDL_VideoDriverName(driverName, sizeof driverName) != nullptr ? driverName : "";
    // A driver that shows nothing is no display: SDL_Quit follows on the way out.
    if (const std::string refusal = settleSdlAfterInit(driver, surroundings); !refusal.empty()) {
        std::cerr << "SDL_Init failed: " << refusal << std::endl;
        return;
    }
    SDL_JoystickOpen(0);  // none on a desktop is fine: only its buttons go missing
    SDL_ShowCursor(SDL_DISABLE);
    screen = SDL_SetVideoMode(screenWidth, screenHeight, screenBitsPerPixel, 0);
    if (screen == nullptr) {
        reportSdlFailure("SDL_SetVideoMode");
        return;
    }
    // Classic SDL clears a new video mode; sdl12-compat hands over the
    // surface's memory as it was allocated. The first frame shows on black
    // either way.
    clear();
}

Display::Display(SDL_Surface* surface, int scale) : screen(surface), scale(scale) {}

void Display::drawPixel(int x, int y, std::uint8_t r, std::uint8_t g, std::uint8_t b) {
    if (scale == 1) {
        putPixel(x, y, r, g, b);  // no offset at scale 1
        return;
    }
    SDL_Rect square = {static_cast<Sint16>(scale * (x + pictureCellOffsetX)),
                       static_cast<Sint16>(scale * (y + pictureCellOffsetY)),
                       static_cast<Uint16>(scale), static_cast<Uint16>(scale)};
    SDL_FillRect(screen, &square, SDL_MapRGB(screen->format, r, g, b));
}

// The caller keeps x and y inside the surface. Only scale 1 comes here, which
// the program never uses: kept out of line so that drawPixel stays small
// where it is inlined into the frame loop.
[[gnu::noinline]] void Display::putPixel(int x, int y, std::uint8_t r, std::uint8_t g, std::uint8_t b) {
    const Uint32 colour = SDL_MapRGB(screen->format, r, g, b);
    const bool mustLock = SDL_MUSTLOCK(screen);
    if (mustLock && SDL_LockSurface(screen) < 0) return;

    Uint8* row = static_cast<Uint8*>(screen->pixels) + y * screen->pitch;
    switch (screen->format->BytesPerPixel) {
    case 1: row[x] = static_cast<Uint8>(colour); break;
    case 2: reinterpret_cast<Uint16*>(row)[x] = static_cast<Uint16>(colour); break;
    case 3:  // lowest byte at the lowest address
        row[3 * x] = static_cast<Uint8>(colour);
        row[3 * x + 1] = static_cast<Uint8>(colour >> 8);
        row[3 * x + 2] = static_cast<Uint8>(colour >> 16);
        break;
    case 4: reinterpret_cast<Uint32*>(row)[x] = colour; break;
    default: break;  // no such format to store into
    }

    if (mustLock) SDL_UnlockSurface(screen);
}

void Display::clear() {
    SDL_FillRect(screen, nullptr, 0);
}

void Display::present() {
    SDL_Flip(screen);
    SDL_Rect area = pictureArea;
    const CellColour grey = pictureBackgroundColour;
    SDL_FillRect(screen, &area, SDL_MapRGB(screen->format, grey.r, grey.g, grey.b));
}
