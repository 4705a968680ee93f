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

void settleSdlBeforeVideoMode(const char* /*videoDriver*/) {}
