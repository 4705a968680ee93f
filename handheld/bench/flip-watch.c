/* Preloaded into a program (LD_PRELOAD), this watches its SDL_Flip calls and
 * nothing else: every call goes on to SDL's own at once. It tells from
 * outside the program how many frames it showed and what its first one cost.
 *
 *   LD_PRELOAD=flip-watch.so [FIRST_FRAME_FILE=FILE [FIRST_FRAME_STOP=1]]
 *     [FLIP_COUNT_FILE=COUNTER] [FRAME_COUNT_FILE=REPORT] PROGRAM...
 *
 * FIRST_FRAME_FILE: when the first SDL_Flip returns, FILE gets one line, the
 * CPU time the whole process (every thread, the kernel's work on its behalf
 * included) has used in nanoseconds: its start-up to the first frame shown.
 * Under qemu -icount shift=0 one nanosecond is one instruction. With
 * FIRST_FRAME_STOP=1 the process then stops itself (SIGSTOP), so that a
 * profile of it up to then is one of its start-up; SIGCONT after a SIGTERM
 * then ends it as the program ends, giving the console back.
 *
 * FLIP_COUNT_FILE: COUNTER is made 4 bytes long and mapped, and holds the
 * number of SDL_Flip calls so far as a native 32-bit unsigned number, which
 * another process reads while the program runs (od -t u4). Counting costs
 * one addition per frame.
 *
 * FRAME_COUNT_FILE: when the process ends through exit (the program returns
 * from main after SDL_Quit, also after a stop signal), REPORT gets one line:
 *   <frames> <seconds from the first frame to the end>
 * The program paces itself by the clock, and what each frame costs slows the
 * machine down: the rate of frames shows how fast it really ran. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <signal.h>
#include <fcntl.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/mman.h>
#include <time.h>
#include <unistd.h>

struct SDL_Surface;

static volatile uint32_t* flips;
static struct timespec firstFrame;

static void writeFirstFrameTime(const char* path) {
    struct timespec used;
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &used);
    char line[32];
    const int length = snprintf(line, sizeof line, "%lld\n", (long long)used.tv_sec * 1000000000LL + used.tv_nsec);
    const int fd = open(path, O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd < 0) return;
    if (write(fd, line, (size_t)length) != length) unlink(path);
    close(fd);
}

/* The shared counter, or a private one where FLIP_COUNT_FILE is unset or
 * cannot be mapped. */
static volatile uint32_t* flipCounter(void) {
    static uint32_t unshared;
    const char* path = getenv("FLIP_COUNT_FILE");
    if (path == NULL) return &unshared;
    const int fd = open(path, O_RDWR | O_CREAT, 0644);
    if (fd < 0) return &unshared;
    void* mapped = ftruncate(fd, sizeof(uint32_t)) == 0
                       ? mmap(NULL, sizeof(uint32_t), PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0)
                       : MAP_FAILED;
    close(fd);
    return mapped == MAP_FAILED ? &unshared : (volatile uint32_t*)mapped;
}

int SDL_Flip(struct SDL_Surface* screen) {
    static int (*sdlFlip)(struct SDL_Surface*);
    if (sdlFlip == NULL) {
        sdlFlip = (int (*)(struct SDL_Surface*))dlsym(RTLD_NEXT, "SDL_Flip");
        flips = flipCounter();
        clock_gettime(CLOCK_MONOTONIC, &firstFrame);
    }
    const int result = sdlFlip(screen);
    if (++*flips == 1) {
        const char* path = getenv("FIRST_FRAME_FILE");
        if (path != NULL) writeFirstFrameTime(path);
        const char* stop = getenv("FIRST_FRAME_STOP");
        if (stop != NULL && stop[0] == '1') raise(SIGSTOP);
    }
    return result;
}

static double secondsSince(const struct timespec* start) {
    struct timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return (double)(now.tv_sec - start->tv_sec) + (now.tv_nsec - start->tv_nsec) / 1e9;
}

__attribute__((destructor)) static void writeFrameCount(void) {
    const char* path = getenv("FRAME_COUNT_FILE");
    if (path == NULL) return;
    FILE* out = fopen(path, "w");
    if (out == NULL) return;
    const uint32_t frames = flips != NULL ? *flips : 0;
    fprintf(out, "%lu %.3f\n", (unsigned long)frames, frames > 0 ? secondsSince(&firstFrame) : 0.0);
    fclose(out);
}
