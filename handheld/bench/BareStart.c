#include "BareStart.h"

#include <stdio.h>

#include "BareSettings.h"

SDL_Surface* bareStartVideo(void) {
    bareSettleBeforeInit();
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_JOYSTICK) < 0) {
        fprintf(stderr, "SDL_Init failed: %s\n", SDL_GetError());
        return NULL;
    }
    char driverName[32] = "";
    bareSettleBeforeVideoMode(SDL_VideoDriverName(driverName, sizeof driverName) != NULL ? driverName : "");
    SDL_JoystickOpen(0);
    SDL_ShowCursor(SDL_DISABLE);
    SDL_Surface* screen = SDL_SetVideoMode(320, 240, 16, 0);
    if (screen == NULL) fprintf(stderr, "SDL_SetVideoMode failed: %s\n", SDL_GetError());
    return screen;
}
