/* The machine of the handheld's workloads written the shortest way: plain
 * arrays, one switch, only the instructions the five workload ROMs use
 * (bench/roms/: compute, idle, sprite-on-picture, full-picture, digit), with
 * the same effects as Velmora's machine: the closing PC advance, the timers
 * counting instructions, addresses wrapped to 4 KiB, sprites XORed into
 * 128x64 cells (a low-resolution pixel is a 2x2 block of them) with VF
 * reporting a collision. Any other instruction ends the program with a
 * message, so a ROM that needs more is noticed.
 *
 * Plain C, so that the bare programs beside it depend on nothing but SDL. */
#ifndef VELMORA_BARE_MACHINE_H
#define VELMORA_BARE_MACHINE_H

#include <stddef.h>
#include <stdint.h>

enum {
    bareMemoryBytes = 4096,
    bareProgramStart = 0x200,
    bareFrameWidth = 128,
    bareFrameHeight = 64,
    bareCallDepth = 1024
};

struct BareMachine {
    uint8_t memory[bareMemoryBytes];
    uint8_t v[16];
    uint32_t stack[bareCallDepth];
    unsigned depth;
    uint32_t i, pc;
    uint8_t dt, st;
    int hiRes;                                       /* 00FF sets it: one cell per pixel */
    uint8_t cells[bareFrameWidth * bareFrameHeight]; /* cell (x, y) is [y * 128 + x], 0 or 1 */
    /* The cells the last sprite draw covered, from (Vx, Vy) as it began: its
     * 8 columns and its rows, twice as many cells of each in low resolution.
     * Only a frame that shows nothing but that sprite reads them. */
    unsigned spriteLeft, spriteTop, spriteWidth, spriteHeight;
};

/* Everything zero, the ROM copied to 0x200, PC at 0x200. A ROM longer than
 * the memory above 0x200 is cut there. */
void bareReset(struct BareMachine* m, const uint8_t* rom, size_t romBytes);

/* One instruction. A sprite draw ends with bareShowFrame(m). */
void bareStep(struct BareMachine* m);

/* Supplied by the program that uses the machine: shows the cells. */
void bareShowFrame(const struct BareMachine* m);

#endif
