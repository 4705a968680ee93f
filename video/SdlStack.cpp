#include "video/SdlStack.h"

#include <SDL.h>

#include <cstdlib>

bool sdlIsCompatibilityLayer() {
    const SDL_version* linked = SDL_Linked_Version();
    return linked->major == 1 && linked->minor == 2 && linked->patch >= 50;
}

void setSdlHintUnlessSet(const char* name, const char* value) {
    setenv(name, value, 0);  // 0: an existing value, empty or not, stays
}

void settleSdlBeforeInit() {}

std::vector<SdlHint> x11PresentationHints(bool compatibilityLayer, std::string_view videoDriver) {
    if (!compatibilityLayer || videoDriver != "x11") return {};
    return {{"SDL_RENDER_DRIVER", "software"}, {"SDL_FRAMEBUFFER_ACCELERATION", "0"}};
}

namespace {

void settleX11Presentation(const char* videoDriver) {
    for (const SdlHint& hint : x11PresentationHints(sdlIsCompatibilityLayer(), videoDriver)) {
        setSdlHintUnlessSet(hint.name, hint.value);
    }
}

}  // namespace

void settleSdlBeforeVideoMode(const char* videoDriver) {
    settleX11Presentation(videoDriver);
}
