/*
 * Empties SDL's event queue into the machine, turning presses and releases into setKey calls. A
 * true result from dispatchEvent passes straight through drainEvents to the caller as the wish to
 * quit.
 */
#include "app/EventDispatch.h"

#include <SDL.h>

#include "machine/Cpu.h"

namespace {

constexpr int unmappedPressCode = inputCodeCount;  // the first code past the key map

// Joystick button 0 is passed on as code 0, so symbol 0 moves to inputCodeCount and cannot be
// taken for it.
int inputCodeOfKey(int keySymbol) {
    return keySymbol == unknownKeySymbol ? unmappedPressCode : keySymbol;
}

}  // namespace

bool dispatchEvent(const SDL_Event& event, Cpu& cpu) {
    switch (event.type) {
    case SDL_KEYDOWN:
        if (event.key.keysym.sym == quitKeySymbol) return true;
        cpu.setKey(inputCodeOfKey(event.key.keysym.sym));
        return false;
    case SDL_JOYBUTTONDOWN:
        if (event.jbutton.button == quitButton) return true;
        cpu.setKey(static_cast<int>(event.jbutton.button));
        return false;
    case SDL_KEYUP:
    case SDL_JOYBUTTONUP:
        cpu.setKey(releaseInputCode);
        return false;
    default:
        return false;  // SDL_QUIT among them
    }
}

bool drainEvents(Cpu& cpu) {
    SDL_Event event;
    while (SDL_PollEvent(&event)) {
        if (dispatchEvent(event, cpu)) return true;
    }
    return false;
}
