/* Which SDL 1.2 runs, and the hints handed to SDL 2 beneath sdl12-compat so
 * that it shows what classic SDL shows (classic SDL reads none). A hint the
 * user has put in the environment, even empty, always wins. Plain C, for the
 * program and the handheld's bare references alike; a C caller defines
 * _POSIX_C_SOURCE 200112L (setenv) before its first include. */
#ifndef VELMORA_SDL2_HINTS_H
#define VELMORA_SDL2_HINTS_H

#include <stdlib.h>
#include <string.h>
#include <strings.h>

struct SdlHint {
    const char* name;
    const char* value;
};

enum { sdlHintsCapacity = 2 };

struct SdlHints {
    int count;
    struct SdlHint hint[sdlHintsCapacity];
};

/* True for sdl12-compat on SDL 2, which reports 1.2.50 and later; classic
 * SDL reports 1.2.15. */
static inline int sdlVersionIsCompatibilityLayer(int major, int minor, int patch) {
    return major == 1 && minor == 2 && patch >= 50;
}

static inline void addSdlHint(struct SdlHints* hints, const char* name, const char* value) {
    if (hints->count < sdlHintsCapacity) {
        hints->hint[hints->count].name = name;
        hints->hint[hints->count].value = value;
        ++hints->count;
    }
}

/* The hints to set before SDL_Init. sdl12-compat reads its scaling there,
 * for every driver: where the display's mode is not 320x240 (a console
 * panel) it scales the picture, by default with linear filtering, which
 * blurs each cell into its neighbours. */
static inline struct SdlHints sdlHintsBeforeInit(int compatibilityLayer) {
    struct SdlHints hints = {0, {{0, 0}, {0, 0}}};
    if (compatibilityLayer) addSdlHint(&hints, "SDL12COMPAT_SCALE_METHOD", "nearest");
    return hints;
}

/* The hints to set after SDL_Init and before SDL_SetVideoMode, for the video
 * driver SDL chose (SDL_VideoDriverName's name).
 *   kmsdrm (SDL 2's console driver, any case): SDL 2 tries desktop OpenGL
 *     first, which draws nothing on the console's OpenGL ES context.
 *   x11 under sdl12-compat: SDL 2's software renderer into the window's own
 *     image, as classic SDL puts it to the server; OpenGL would load a GPU
 *     driver or mesa's software rasterizer for the same pixels. Without the
 *     second hint SDL 2 backs that window with OpenGL after all.
 * Other drivers get nothing: wayland has no window image to draw into. */
static inline struct SdlHints sdlHintsBeforeVideoMode(int compatibilityLayer, const char* videoDriver) {
    struct SdlHints hints = {0, {{0, 0}, {0, 0}}};
    if (strcasecmp(videoDriver, "kmsdrm") == 0) addSdlHint(&hints, "SDL_RENDER_DRIVER", "opengles2");
    if (compatibilityLayer && strcmp(videoDriver, "x11") == 0) {
        addSdlHint(&hints, "SDL_RENDER_DRIVER", "software");
        addSdlHint(&hints, "SDL_FRAMEBUFFER_ACCELERATION", "0");
    }
    return hints;
}

/* Puts each hint into the environment unless its name is set there already,
 * even to an empty value. */
static inline void setSdlHintsUnlessSet(struct SdlHints hints) {
    for (int i = 0; i < hints.count; ++i) setenv(hints.hint[i].name, hints.hint[i].value, 0);
}

#endif
