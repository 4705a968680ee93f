/* Preloaded into the program (LD_PRELOAD) by a test, in front of either
 * SDL 1.2: SDL_SetVideoMode fails as SDL's own does when no mode can be
 * set, with its reason in SDL's error text. SDL_SetError is the loaded
 * SDL's. */
#include <stddef.h>

void SDL_SetError(const char* format, ...);

void* SDL_SetVideoMode(int width, int height, int bitsPerPixel, unsigned flags) {
    (void)flags;
    SDL_SetError("Couldn't set %dx%dx%d video mode (this test's refusal)", width, height, bitsPerPixel);
    return NULL;
}
