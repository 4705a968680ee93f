/* The bare reference of the handheld's workloads: what Velmora's program does
 * for one ROM, written the shortest way, making the same SDL calls and no
 * others. Velmora's cost on the handheld is measured against it.
 *
 *   bare-workload [--sprite-only] ROM
 *
 * Start-up as the program's (BareStart.h: its settings for SDL, SDL's video
 * and joystick, joystick 0, no cursor, the 320x240x16 mode), the caption,
 * the ROM at 0x200. Then the main loop: a
 * pacing check before every 101st instruction that sleeps what is left of
 * 90 ms since the previous check's clock reading, one instruction, and
 * SDL_PollEvent until the queue is empty; Escape and joystick button 11 quit.
 * A frame is SDL_MapRGB and a 2x2 SDL_FillRect for every lit cell, SDL_Flip,
 * then SDL_MapRGB of the grey and its SDL_FillRect over the picture area.
 * Dark cells are passed over as Velmora passes them over, so that the
 * reference's scan does not hide what Velmora spends per lit cell: a row of
 * 128 with one test (its 64-bit words ORed), then in a row with lit cells
 * eight with one 64-bit test.
 *
 * --sprite-only: a frame looks only at the cells the last sprite draw
 * covered, row by row, and draws the lit ones; the other cells are taken to
 * be dark. That holds for a ROM whose whole picture is its last sprite, such
 * as the digit workload's, and there it makes the same SDL calls in the same
 * order with no frame buffer to scan: the floor of a frame's cost.
 *
 * SIGINT and SIGTERM end it through SDL_Quit (the console goes back to text
 * mode); SIGUSR1 makes it write "steps N frames N" to standard error, the
 * instructions executed and the frames shown so far. Counting them costs the
 * reference two additions per instruction that Velmora does not make. */
#include <SDL.h>

#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "BareMachine.h"
#include "BareStart.h"

enum {
    pacingPeriodMs = 90,
    stepsBetweenPacingChecks = 100,
    quitButton = 11
};

static SDL_Surface* screen;
static unsigned long long framesShown;
static volatile sig_atomic_t pendingSignal;

static void rememberSignal(int signalNumber) {
    pendingSignal = signalNumber;
}

static int spriteOnly;

static void fillCell(int x, int y) {
    SDL_Rect square = {(Sint16)(32 + 2 * x), (Sint16)(56 + 2 * y), 2, 2};
    SDL_FillRect(screen, &square, SDL_MapRGB(screen->format, 255, 255, 255));
}

static int rowIsDark(const uint8_t* row) {
    uint64_t lit = 0;
    for (int first = 0; first < bareFrameWidth; first += 8) {
        uint64_t eight;
        memcpy(&eight, row + first, sizeof eight);
        lit |= eight;
    }
    return lit == 0;
}

static void showAllCells(const uint8_t* cells) {
    for (int y = 0; y < bareFrameHeight; ++y) {
        const uint8_t* row = cells + y * bareFrameWidth;
        if (rowIsDark(row)) continue;
        for (int first = 0; first < bareFrameWidth; first += 8) {
            uint64_t eight;
            memcpy(&eight, row + first, sizeof eight);
            if (eight == 0) continue;
            for (int x = first; x < first + 8; ++x) {
                if (row[x] == 1) fillCell(x, y);
            }
        }
    }
}

/* A sprite that wraps past an edge would be drawn in another order than the
 * rows and columns of the frame: not a ROM this mode is for. */
static void showSpriteCells(const struct BareMachine* m) {
    const unsigned right = m->spriteLeft + m->spriteWidth, bottom = m->spriteTop + m->spriteHeight;
    if (right > bareFrameWidth || bottom > bareFrameHeight) {
        fprintf(stderr, "bare workload: the sprite wraps past the picture's edge\n");
        exit(2);
    }
    for (unsigned y = m->spriteTop; y < bottom; ++y) {
        for (unsigned x = m->spriteLeft; x < right; ++x) {
            if (m->cells[y * bareFrameWidth + x] == 1) fillCell((int)x, (int)y);
        }
    }
}

void bareShowFrame(const struct BareMachine* m) {
    if (spriteOnly) {
        showSpriteCells(m);
    } else {
        showAllCells(m->cells);
    }
    SDL_Flip(screen);
    SDL_Rect area = {32, 56, 256, 128};
    SDL_FillRect(screen, &area, SDL_MapRGB(screen->format, 30, 30, 30));
    ++framesShown;
}

/* True when the user asked to quit. */
static int drainEvents(void) {
    SDL_Event event;
    while (SDL_PollEvent(&event)) {
        if (event.type == SDL_KEYDOWN && event.key.keysym.sym == SDLK_ESCAPE) return 1;
        if (event.type == SDL_JOYBUTTONDOWN && event.jbutton.button == quitButton) return 1;
    }
    return 0;
}

static struct BareMachine machine;

int main(int argc, char** argv) {
    spriteOnly = argc == 3 && strcmp(argv[1], "--sprite-only") == 0;
    if (argc != 2 + spriteOnly) {
        fprintf(stderr, "usage: %s [--sprite-only] ROM\n", argv[0]);
        return 2;
    }
    const char* romPath = argv[1 + spriteOnly];
    screen = bareStartVideo();
    if (screen == NULL) {
        SDL_Quit();
        return 1;
    }
    struct sigaction action;
    memset(&action, 0, sizeof action);
    action.sa_handler = rememberSignal;
    sigemptyset(&action.sa_mask);
    sigaction(SIGINT, &action, NULL);
    sigaction(SIGTERM, &action, NULL);
    sigaction(SIGUSR1, &action, NULL);
    SDL_WM_SetCaption("Velmora 0.01WIP", "Quintrelle");

    static uint8_t rom[bareMemoryBytes];
    FILE* file = fopen(romPath, "rb");
    if (file == NULL) {
        fprintf(stderr, "bad file\n");
        SDL_Quit();
        return 1;
    }
    const size_t romBytes = fread(rom, 1, sizeof rom, file);
    fclose(file);
    bareReset(&machine, rom, romBytes);

    unsigned long long steps = 0;
    Uint32 markMs = SDL_GetTicks();
    int stepCounter = 0;
    for (;;) {
        if (++stepCounter > stepsBetweenPacingChecks) {
            const Uint32 nowMs = SDL_GetTicks();
            const Uint32 elapsedMs = nowMs - markMs;
            if (elapsedMs < pacingPeriodMs) SDL_Delay(pacingPeriodMs - elapsedMs);
            markMs = nowMs;
            stepCounter = 0;
        }
        bareStep(&machine);
        ++steps;
        if (drainEvents()) break;
        if (pendingSignal != 0) {
            if (pendingSignal != SIGUSR1) {
                SDL_Quit();
                return 128 + pendingSignal;
            }
            pendingSignal = 0;
            fprintf(stderr, "steps %llu frames %llu\n", steps, framesShown);
        }
    }
    SDL_Quit();
    return 0;
}
