/* The settings Velmora's program hands SDL before the calls that read them
 * (video/SdlStack.cpp), made the same way for the bare references, so that on
 * each SDL 1.2 they run on the same stack as the program: on sdl12-compat the
 * same renderer (OpenGL ES 2 on kmsdrm, the software one under X) and the
 * same scaling, on classic SDL nothing at all. A
 * setting the user has put in the environment stays, as in the program.
 * handheld/bench/SettingsAgree.cpp holds both to the same environment.
 *
 * Plain C with SDL only, like the references. */
#ifndef VELMORA_BARE_SETTINGS_H
#define VELMORA_BARE_SETTINGS_H

/* Before SDL_Init. */
void bareSettleBeforeInit(void);

/* After SDL_Init, before SDL_SetVideoMode, with SDL_VideoDriverName's name. */
void bareSettleBeforeVideoMode(const char* videoDriver);

#endif
