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

void settleSdlBeforeInit() {}

namespace {

// SDL 2's console driver draws through KMS/DRM with an EGL context for
// OpenGL ES, which is what the display's GPU (or mesa's software renderer
// where there is none) offers. SDL 2 tries its desktop OpenGL renderer
// first all the same; on that context it draws nothing, and the screen
// stays black. The OpenGL ES 2 renderer draws the picture cell for cell.
//
// Where the display's mode is not 320x240, SDL picks the nearest mode the
// output has (640x480 on an 800x600 panel) and sdl12-compat scales the
// picture up to it, by default with linear filtering, which blurs every
// cell's edges; nearest-pixel scaling keeps the cells square and sharp.
void settleKmsdrm() {
    setSdlHintUnlessSet("SDL_RENDER_DRIVER", "opengles2");
    setSdlHintUnlessSet("SDL12COMPAT_SCALE_METHOD", "nearest");
}

}  // namespace

void settleSdlBeforeVideoMode(const char* videoDriver) {
    if (strcasecmp(videoDriver, "kmsdrm") == 0) settleKmsdrm();
}
