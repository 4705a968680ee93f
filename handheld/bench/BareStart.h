/* The start of SDL as Velmora's program makes it, for the bare programs of
 * the handheld's benchmark: the program's hints (host/Sdl2Hints.h), SDL's
 * video and joystick, the video driver's name and the settings for it,
 * joystick 0, no cursor, the 320x240x16 mode.
 *
 * Plain C with SDL only. */
#ifndef VELMORA_BARE_START_H
#define VELMORA_BARE_START_H

#include <SDL.h>

/* The screen; NULL after a line on standard error saying which call failed
 * (SDL_Quit is then the caller's). */
SDL_Surface* bareStartVideo(void);

#endif
