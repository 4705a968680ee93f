/* Prints which SDL 1.2 this process loaded, as one line:
 *   1.2.15 classic
 *   1.2.60 sdl12-compat
 * sdl12-compat, SDL 1.2 on top of SDL 2, reports 1.2.50 or later. Nothing
 * of SDL is started. */
#include <SDL.h>
#include <stdio.h>

int main(void) {
    const SDL_version* linked = SDL_Linked_Version();
    const int compat = linked->major == 1 && linked->minor == 2 && linked->patch >= 50;
    printf("%d.%d.%d %s\n", linked->major, linked->minor, linked->patch, compat ? "sdl12-compat" : "classic");
    return 0;
}
