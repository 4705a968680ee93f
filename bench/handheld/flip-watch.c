/* Preloaded into a program on the emulated handheld (LD_PRELOAD), this
 * watches its SDL_Flip calls and nothing else: every call goes on to SDL's
 * own at once.
 *
 *   LD_PRELOAD=flip-watch.so [FIRST_FRAME_FILE=FILE [FIRST_FRAME_STOP=1]]
 *     [FLIP_COUNT_FILE=COUNTER] PROGRAM...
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
 * another process reads while the program runs (od -t u4): the frames shown
 * by a program that does not count them itself. Counting costs one addition
 * per frame. */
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
    static volatile uint32_t* flips;
    if (sdlFlip == NULL) {
        sdlFlip = (int (*)(struct SDL_Surface*))dlsym(RTLD_NEXT, "SDL_Flip");
        flips = flipCounter();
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
