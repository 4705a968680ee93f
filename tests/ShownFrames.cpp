#include "ShownFrames.h"

#include <SDL.h>

#include <cstring>

namespace {

// The platform's screen, as far as the tests can see it: one frame.
SurfacePixels lastFrame;
int frameCount = 0;

}  // namespace

SurfacePixels copyPixels(SDL_Surface* surface) {
    SurfacePixels copy;
    if (surface == nullptr || surface->format->BytesPerPixel != 2) return copy;
    const bool mustLock = SDL_MUSTLOCK(surface);
    if (mustLock && SDL_LockSurface(surface) < 0) return copy;
    copy.width = surface->w;
    copy.height = surface->h;
    copy.pixels.resize(static_cast<std::size_t>(surface->w) * surface->h);
    for (int y = 0; y < surface->h; ++y) {
        const Uint8* row = static_cast<const Uint8*>(surface->pixels) + y * surface->pitch;
        std::memcpy(&copy.pixels[static_cast<std::size_t>(y) * surface->w], row, 2 * static_cast<std::size_t>(surface->w));
    }
    if (mustLock) SDL_UnlockSurface(surface);
    return copy;
}

const SurfacePixels& lastShownFrame() { return lastFrame; }
int shownFrameCount() { return frameCount; }

// The names are the linker's: --wrap=SDL_Flip sends the program's calls to
// __wrap_SDL_Flip and makes __real_SDL_Flip SDL's own.
extern "C" int __real_SDL_Flip(SDL_Surface* screen);

extern "C" int __wrap_SDL_Flip(SDL_Surface* screen) {
    lastFrame = copyPixels(screen);
    ++frameCount;
    return __real_SDL_Flip(screen);
}
