/* Preloaded into a program on the emulated handheld (LD_PRELOAD), this writes
 * the CPU time the whole process (every thread, the kernel's work on its
 * behalf included) has used when its first SDL_Flip returns: its start-up to
 * the first frame shown. Under qemu -icount shift=0 one nanosecond of it is
 * one instruction. Nothing else of the program changes: every SDL_Flip goes
 * on to SDL's own.
 *
 *   LD_PRELOAD=first-frame.so FIRST_FRAME_FILE=FILE PROGRAM...
 *
 * FILE gets one line, the nanoseconds, once the first frame is shown. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <time.h>
#include <unistd.h>

struct SDL_Surface;

static void writeFirstFrameTime(void) {
    struct timespec used;
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &used);
    const char* path = getenv("FIRST_FRAME_FILE");
    if (path == NULL) return;
    char line[32];
    const int length = snprintf(line, sizeof line, "%lld\n", (long long)used.tv_sec * 1000000000LL + used.tv_nsec);
    const int fd = open(path, O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd < 0) return;
    if (write(fd, line, (size_t)length) != length) unlink(path);
    close(fd);
}

int SDL_Flip(struct SDL_Surface* screen) {
    static int (*sdlFlip)(struct SDL_Surface*);
    static int shown;
    if (sdlFlip == NULL) sdlFlip = (int (*)(struct SDL_Surface*))dlsym(RTLD_NEXT, "SDL_Flip");
    const int result = sdlFlip(screen);
    if (!shown) {
        shown = 1;
        writeFirstFrameTime();
    }
    return result;
}
