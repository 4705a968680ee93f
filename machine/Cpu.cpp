#include "machine/Cpu.h"

#include <cstdlib>
#include <ctime>

#include "machine/Fonts.h"
#include "machine/Memory.h"

Cpu::Cpu() : frameBuffer{} {
    reset();
}

// reset leaves V, the flag registers, the timers, I, the call stack, the
// frame buffer and the attached memory and display as they are: it restarts
// the program, not the machine's contents.
void Cpu::reset() {
    PC.set(programStart);
    std::srand(static_cast<unsigned>(std::time(nullptr)));  // Cxkk draws from here
    currentKey = NoKey;
    hiRes = 0;
    for (std::uint8_t& entry : keyMap) entry = NoKey;
}

// Writes both fonts and nothing else: the rest of the memory is left for the ROM.
void Cpu::attachMemory(Memory* m) {
    memory = m;
    for (int k = 0; k < 16 * smallGlyphBytes; ++k) memory->write(smallFontAddress + k, smallFont[k]);
    for (int k = 0; k < 16 * bigGlyphBytes; ++k) memory->write(bigFontAddress + k, bigFont[k]);
}

void Cpu::attachDisplay(Display* d) {
    display = d;
}
