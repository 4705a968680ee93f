/*
 * Runs one instruction per bareStep call: the two bytes at PC form the opcode, the switch applies
 * it, and a shared tail advances PC by 2 and counts both timers down. bareReset has to come first,
 * since it clears the whole struct and sets PC. Sprite draws XOR the cells in place through
 * drawSprite and flipCells, then hand the picture to bareShowFrame. An opcode without a case ends
 * the process with status 2.
 */
#include "BareMachine.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

void bareReset(struct BareMachine* m, const uint8_t* rom, size_t romBytes) {
    memset(m, 0, sizeof *m);
    if (romBytes > bareMemoryBytes - bareProgramStart) romBytes = bareMemoryBytes - bareProgramStart;
    memcpy(m->memory + bareProgramStart, rom, romBytes);
    m->pc = bareProgramStart;
}

static void unknownInstruction(unsigned opcode) {
    fprintf(stderr, "bare machine: %04x is not one of the workloads' instructions\n", opcode);
    exit(2);
}

/* Pixel (px, py), wrapped to the picture, is one cell in high resolution and
 * the 2x2 block of cells from (2px, 2py) in low resolution, whose top-left
 * cell decides the collision. */
static void flipCells(struct BareMachine* m, unsigned px, unsigned py) {
    if (m->hiRes) {
        uint8_t* cell = m->cells + (py % bareFrameHeight) * bareFrameWidth + px % bareFrameWidth;
        if (*cell == 1) m->v[15] = 1;
        *cell ^= 1;
        return;
    }
    /* Wrapped in pixels before doubling, so the block stays inside the picture: pixel (65, 1)
       becomes column 1, row 1, whose top-left cell is 2 * 128 + 2 = 258. */
    uint8_t* topLeft = m->cells + 2 * (py % (bareFrameHeight / 2)) * bareFrameWidth + 2 * (px % (bareFrameWidth / 2));
    if (topLeft[0] == 1) m->v[15] = 1;
    topLeft[0] ^= 1;
    topLeft[1] ^= 1;
    topLeft[bareFrameWidth] ^= 1;
    topLeft[bareFrameWidth + 1] ^= 1;
}

/* Vx and Vy are read for every set bit, as the machine does. Out of line like
 * the machine's sprite draw, so that a profiler counts both alike, once per
 * frame. */
__attribute__((noinline)) static void drawSprite(struct BareMachine* m, unsigned x, unsigned y, unsigned rows) {
    /* Cleared before Vx and Vy are read, so a draw that names VF as a coordinate starts from 0 and
       shifts once a collision sets it to 1. */
    m->v[15] = 0;
    const unsigned cellsPerPixel = m->hiRes ? 1 : 2;
    /* Only the corner is wrapped: Vx = 62 in low resolution gives left 124 and width 16, which
       runs past column 128. */
    m->spriteLeft = cellsPerPixel * (m->v[x] % (bareFrameWidth / cellsPerPixel));
    m->spriteTop = cellsPerPixel * (m->v[y] % (bareFrameHeight / cellsPerPixel));
    m->spriteWidth = cellsPerPixel * 8;
    m->spriteHeight = cellsPerPixel * rows;
    for (unsigned r = 0; r < rows; ++r) {
        const unsigned bits = m->memory[(m->i + r) & 0xFFF];
        for (unsigned c = 0; c < 8; ++c) {
            if ((bits & (0x80u >> c)) != 0) flipCells(m, m->v[x] + c, m->v[y] + r);
        }
    }
    bareShowFrame(m);
}

void bareStep(struct BareMachine* m) {
    const unsigned op = (unsigned)m->memory[m->pc & 0xFFF] << 8 | m->memory[(m->pc + 1) & 0xFFF];
    const unsigned x = (op >> 8) & 0xF, y = (op >> 4) & 0xF, kk = op & 0xFF, nnn = op & 0xFFF;
    switch (op >> 12) {
    case 0x0:
        if (op == 0x00FF) {
            m->hiRes = 1;
        } else if (op == 0x00EE) {
            if (m->depth > 0) m->pc = m->stack[--m->depth];
        } else {
            unknownInstruction(op);
        }
        break;
    /* The closing advance adds the 2 back; a jump to 0 wraps below zero and returns to 0. */
    case 0x1: m->pc = nnn - 2; break;
    case 0x2:
        if (m->depth < bareCallDepth) {
            /* Saves the call's own address, so after a return the closing advance lands on the
               instruction behind the call. */
            m->stack[m->depth++] = m->pc;
            m->pc = nnn - 2;
        }
        break;
    case 0x3: if (m->v[x] == kk) m->pc += 2; break;
    case 0x4: if (m->v[x] != kk) m->pc += 2; break;
    case 0x6: m->v[x] = (uint8_t)kk; break;
    case 0x7: m->v[x] = (uint8_t)(m->v[x] + kk); break;
    case 0x8: {
        const unsigned vx = m->v[x], vy = m->v[y];
        switch (op & 0xF) {
        case 0x3: m->v[x] = (uint8_t)(vx ^ vy); break;
        /* The carry is stored first, so with x = 15 the sum replaces it; vx and vy are copies, so
           writing VF cannot change the operands. */
        case 0x4: m->v[15] = vx + vy > 0xFF; m->v[x] = (uint8_t)(vx + vy); break;
        default: unknownInstruction(op);
        }
        break;
    }
    case 0xA: m->i = nnn; break;
    case 0xD: drawSprite(m, x, y, op & 0xF); break;
    case 0xF:
        switch (kk) {
        case 0x15: m->dt = m->v[x]; break;
        case 0x33:
            m->memory[m->i & 0xFFF] = (uint8_t)(m->v[x] / 100);
            m->memory[(m->i + 1) & 0xFFF] = (uint8_t)(m->v[x] / 10 % 10);
            m->memory[(m->i + 2) & 0xFFF] = (uint8_t)(m->v[x] % 10);
            break;
        case 0x55: for (unsigned k = 0; k <= x; ++k) m->memory[(m->i + k) & 0xFFF] = m->v[k]; break;
        case 0x65: for (unsigned k = 0; k <= x; ++k) m->v[k] = m->memory[(m->i + k) & 0xFFF]; break;
        default: unknownInstruction(op);
        }
        break;
    default: unknownInstruction(op);
    }
    m->pc += 2;
    /* This also counts the instruction that set the timer: FX15 with 60 leaves 59. */
    if (m->dt != 0) --m->dt;
    if (m->st != 0) --m->st;
}
