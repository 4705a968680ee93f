/* Chooses SDL environment settings in two stages, before initialisation and again once the video
   driver's name is known. Values already in the environment win, so each choice can be overridden
   from outside. */
#define _POSIX_C_SOURCE 200112L  /* setenv */
#include "BareSettings.h"

#include <SDL.h>

#include <stdlib.h>
#include <string.h>
#include <strings.h>

/* sdl12-compat reports 1.2.50 and later; classic SDL 1.2.15. */
static int onCompatibilityLayer(void) {
    /* Asks the library loaded at run time, not the headers, because either one can serve the same
       binary. */
    const SDL_version* linked = SDL_Linked_Version();
    return linked->major == 1 && linked->minor == 2 && linked->patch >= 50;
}

static void setUnlessSet(const char* name, const char* value) {
    setenv(name, value, 0);
}

void bareSettleBeforeInit(void) {
    if (onCompatibilityLayer()) setUnlessSet("SDL12COMPAT_SCALE_METHOD", "nearest");
}

void bareSettleBeforeVideoMode(const char* videoDriver) {
    if (strcasecmp(videoDriver, "kmsdrm") == 0) setUnlessSet("SDL_RENDER_DRIVER", "opengles2");
    /* Under X, sdl12-compat's window drawn by SDL 2's software renderer. */
    if (onCompatibilityLayer() && strcmp(videoDriver, "x11") == 0) {
        setUnlessSet("SDL_RENDER_DRIVER", "software");
        setUnlessSet("SDL_FRAMEBUFFER_ACCELERATION", "0");
    }
}
