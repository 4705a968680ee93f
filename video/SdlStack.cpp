#include "video/SdlStack.h"

#include <SDL.h>

#include <strings.h>

#include <cstdlib>

bool sdlIsCompatibilityLayer() {
    const SDL_version* linked = SDL_Linked_Version();
    return linked->major == 1 && linked->minor == 2 && linked->patch >= 50;
}

void setSdlHintUnlessSet(const char* name, const char* value) {
    setenv(name, value, 0);  // 0: an existing value, empty or not, stays
}

std::vector<SdlHint> x11PresentationHints(bool compatibilityLayer, std::string_view videoDriver) {
    if (!compatibilityLayer || videoDriver != "x11") return {};
    return {{"SDL_RENDER_DRIVER", "software"}, {"SDL_FRAMEBUFFER_ACCELERATION", "0"}};
}

namespace {

// Where the display's mode is not 320x240, sdl12-compat scales the picture
// to the mode SDL 2 gives it (on a console the nearest the panel has,
// 640x480 on most handhelds), by default with linear filtering, which
// blurs every cell's edges into its neighbours; nearest-pixel scaling keeps
// the cells square and sharp. sdl12-compat reads this when SDL starts, not
// when the video mode is set, so it is set for every video driver; a
// window of the picture's own size is not scaled at all.
void settleCompatScaling() {
    if (sdlIsCompatibilityLayer()) setSdlHintUnlessSet("SDL12COMPAT_SCALE_METHOD", "nearest");
}

// SDL 2's console driver draws through KMS/DRM with an EGL context for
// OpenGL ES, which is what the display's GPU (or mesa's software renderer
// where there is none) offers. SDL 2 tries its desktop OpenGL renderer
// first all the same; on that context it draws nothing, and the screen
// stays black while the program runs at full speed. Its OpenGL ES 2
// renderer draws the picture cell for cell.
void settleKmsdrm() {
    setSdlHintUnlessSet("SDL_RENDER_DRIVER", "opengles2");
}

void settleX11Presentation(const char* videoDriver) {
    for (const SdlHint& hint : x11PresentationHints(sdlIsCompatibilityLayer(), videoDriver)) {
        setSdlHintUnlessSet(hint.name, hint.value);
    }
}

}  // namespace

void settleSdlBeforeInit() {
    settleCompatScaling();
}

void settleSdlBeforeVideoMode(const char* videoDriver) {
    if (strcasecmp(videoDriver, "kmsdrm") == 0) settleKmsdrm();
    settleX11Presentation(videoDriver);
}
