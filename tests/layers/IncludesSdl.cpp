// Compiled with a layer's own settings by the layer check: it builds where
// SDL's headers are on the include path and fails where they are not.
#include <SDL.h>

int sdlVersionMajor() { return SDL_MAJOR_VERSION; }
