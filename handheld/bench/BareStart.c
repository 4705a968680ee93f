/* Brings SDL up in stages, with the linked library's version, readable before SDL_Init, choosing
   the hints set ahead of both SDL_Init and the video mode. */
#define _POSIX_C_SOURCE 200112L /* setenv, in host/Sdl2Hints.h */
#include "BareStart.h"

#include <stdio.h>

#include "host/Sdl2Hints.h"

SDL_Surface* bareStartVideo(void) {
    const SDL_version* linked = SDL_Linked_Version();
    const int compatibilityLayer = sdlVersionIsCompatibilityLayer(linked->major, linked->minor, linked->patch);
    setSdlHintsUnlessSet(sdlHintsBeforeInit(compatibilityLayer));
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_JOYSTICK) < 0) {
        fprintf(stderr, "SDL_Init failed: %s\n", SDL_GetError());
        return NULL;
    }
    char driverName[32] = "";
    /* A NULL answer becomes an empty name, so the second hints are still looked up. */
    const char* driver = SDL_VideoDriverName(driverName, sizeof driverName) != NULL ? driverName : "";
    setSdlHintsUnlessSet(sdlHintsBeforeVideoMode(compatibilityLayer, driver));
    /* SDL delivers button events only from an opened joystick; the result goes unchecked, so
       start-up continues without one. */
    SDL_JoystickOpen(0);
    SDL_ShowCursor(SDL_DISABLE);
    SDL_Surface* screen = SDL_SetVideoMode(320, 240, 16, 0);
    if (screen == NULL) fprintf(stderr, "SDL_SetVideoMode failed: %s\n", SDL_GetError());
    return screen;
}
