/* What one frame's presentation and one event drain cost on the SDL 1.2
 * underneath, apart from everything a workload does: a program started as
 * the bare reference is (BareWorkload.c) that then repeats one operation,
 * each followed by the event drain every instruction of the program has.
 *
 *   frame-probe MODE COUNT
 *
 * MODE:
 *   drain  the drain alone: SDL_PollEvent until the queue is empty
 *   idle   SDL_Delay of 20 ms, then the drain
 *   flip   SDL_Flip of the unchanged 320x240 picture, SDL_Delay, the drain
 *   cell   SDL_UpdateRect of one lit cell's 2x2 square, SDL_Delay, the drain
 *
 * After ten rounds not counted (the first present sets the display's mode),
 * COUNT rounds are counted: "MODE COUNT NANOSECONDS" goes to standard output,
 * the process's CPU time over them (every thread, the kernel's work on its
 * behalf included; under qemu -icount shift=0 one nanosecond is one
 * instruction). Sleeping costs no CPU time; it is there because sdl12-compat
 * shows SDL_Flip's whole picture at once but an update of part of it at
 * most about 60 times a second, from a later SDL call: with 20 ms between
 * rounds each update is shown before the next. So flip less idle is what
 * showing a frame costs, cell less idle what showing it costs when only one
 * square of it changed (on sdl12-compat: drawing and swapping the same
 * picture, with almost nothing to upload), and flip less cell the part that
 * grows with the picture's size. */
#define _POSIX_C_SOURCE 200112L
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>

#include "BareStart.h"

enum { roundsNotCounted = 10, roundMs = 20 };

static SDL_Surface* screen;

static void drain(void) {
    SDL_Event event;
    while (SDL_PollEvent(&event)) {
    }
}

static void doNothing(void) {}
static void sleepOneRound(void) { SDL_Delay(roundMs); }
static void flip(void) {
    SDL_Flip(screen);
    SDL_Delay(roundMs);
}
static void updateOneCell(void) {
    SDL_UpdateRect(screen, 32, 56, 2, 2);
    SDL_Delay(roundMs);
}

static long long processNanoseconds(void) {
    struct timespec used;
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &used);
    return (long long)used.tv_sec * 1000000000LL + used.tv_nsec;
}

static int start(void) {
    screen = bareStartVideo();
    if (screen == NULL) return 0;
    /* A picture such as the workloads show: the grey area, one lit square. */
    SDL_Rect area = {32, 56, 256, 128}, cell = {32, 56, 2, 2};
    SDL_FillRect(screen, &area, SDL_MapRGB(screen->format, 30, 30, 30));
    SDL_FillRect(screen, &cell, SDL_MapRGB(screen->format, 255, 255, 255));
    return 1;
}

int main(int argc, char** argv) {
    void (*operation)(void) = NULL;
    long count = argc == 3 ? strtol(argv[2], NULL, 10) : 0;
    if (argc == 3 && strcmp(argv[1], "drain") == 0) operation = doNothing;
    if (argc == 3 && strcmp(argv[1], "idle") == 0) operation = sleepOneRound;
    if (argc == 3 && strcmp(argv[1], "flip") == 0) operation = flip;
    if (argc == 3 && strcmp(argv[1], "cell") == 0) operation = updateOneCell;
    if (operation == NULL || count <= 0) {
        fprintf(stderr, "usage: %s drain|idle|flip|cell COUNT\n", argv[0]);
        return 2;
    }
    if (!start()) {
        SDL_Quit();
        return 1;
    }
    for (int k = 0; k < roundsNotCounted; ++k) {
        operation();
        drain();
    }
    const long long before = processNanoseconds();
    for (long k = 0; k < count; ++k) {
        operation();
        drain();
    }
    const long long used = processNanoseconds() - before;
    printf("%s %ld %lld\n", argv[1], count, used);
    SDL_Quit();
    return 0;
}
