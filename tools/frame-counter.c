/* Counts the frames a program shows. Loaded with LD_PRELOAD, it stands in for
 * SDL_Flip: it counts the call and hands it on to SDL's own. When the process
 * ends through exit (the program returns from main after SDL_Quit, also
 * after a stop signal), it writes one line to the file that the environment
 * variable VELMORA_FRAME_COUNT names:
 *   <frames> <seconds from the first frame to the end>
 * The program paces itself by the clock, and what each frame costs slows the
 * machine down: the rate of frames shows how fast it really ran. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <stdio.h>
#include <stdlib.h>
#include <time.h>

typedef struct SDL_Surface SDL_Surface;

static long frames;
static struct timespec firstFrame;

static double secondsSince(const struct timespec* start) {
    struct timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return (double)(now.tv_sec - start->tv_sec) + (now.tv_nsec - start->tv_nsec) / 1e9;
}

int SDL_Flip(SDL_Surface* screen) {
    static int (*sdlFlip)(SDL_Surface*);
    if (sdlFlip == NULL) {
        sdlFlip = (int (*)(SDL_Surface*))dlsym(RTLD_NEXT, "SDL_Flip");
        clock_gettime(CLOCK_MONOTONIC, &firstFrame);
    }
    ++frames;
    return sdlFlip(screen);
}

__attribute__((destructor)) static void writeCount(void) {
    const char* path = getenv("VELMORA_FRAME_COUNT");
    if (path == NULL) return;
    FILE* out = fopen(path, "w");
    if (out == NULL) return;
    fprintf(out, "%ld %.3f\n", frames, frames > 0 ? secondsSince(&firstFrame) : 0.0);
    fclose(out);
}
