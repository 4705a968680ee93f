// The bare reference is only a reference if it does the same work: each
// workload ROM runs for a while on Velmora's machine and on the bare one, and
// both must end in the same state, frame buffer included.
//
//   bare_workloads_agree [--sprite-only] ROM.hex...
//
// --sprite-only before a ROM: the benchmark shows that ROM's frames with the
// reference's --sprite-only, which looks at no cell outside the last sprite
// draw's; so every frame of the bare machine must have all its lit cells
// there, inside the picture.
//
// Prints one line per ROM; the exit status is 1 when any of them disagree.
#include <stdio.h>  // fmemopen

#include <cstdint>
#include <cstdio>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "RomFile.h"
#include "app/Startup.h"
#include "machine/Cpu.h"
#include "machine/Memory.h"

extern "C" {
#include "BareMachine.h"
}

namespace {

constexpr int stepsCompared = 200000;

// The ROM running now is one shown with --sprite-only; the frames of it
// whose lit cells were not all inside the last sprite's.
bool spriteOnly = false;
int framesBeyondSprite = 0;

bool insideLastSprite(const BareMachine& m, unsigned x, unsigned y) {
    return x >= m.spriteLeft && x < m.spriteLeft + m.spriteWidth && m.spriteLeft + m.spriteWidth <= frameWidth &&
           y >= m.spriteTop && y < m.spriteTop + m.spriteHeight && m.spriteTop + m.spriteHeight <= frameHeight;
}

// Empty when both machines hold the same state; else what differs first.
std::string difference(const Cpu& cpu, const BareMachine& bare) {
    std::ostringstream out;
    for (int r = 0; r < 16; ++r) {
        if (cpu.V[r].get() != bare.v[r]) out << "V" << std::hex << r << " ";
    }
    if (cpu.I.get() != bare.i) out << "I ";
    if (cpu.PC.get() != bare.pc) out << "PC ";
    if (cpu.delayTimer.get() != bare.dt) out << "DT ";
    if (cpu.soundTimer.get() != bare.st) out << "ST ";
    if (cpu.callStack.size() != bare.depth) out << "call depth ";
    if ((cpu.hiRes != 0) != (bare.hiRes != 0)) out << "resolution ";
    for (int k = 0; k < frameCells; ++k) {
        if (cpu.frameBuffer[k] != bare.cells[k]) {
            out << "cell " << std::dec << k << " ";
            break;
        }
    }
    return out.str();
}

}  // namespace

// No window: the state is compared, and the frames of a --sprite-only ROM
// are checked against what that mode assumes.
extern "C" void bareShowFrame(const BareMachine* m) {
    if (!spriteOnly) return;
    for (int k = 0; k < frameCells; ++k) {
        if (m->cells[k] == 1 && !insideLastSprite(*m, k % frameWidth, k / frameWidth)) {
            ++framesBeyondSprite;
            return;
        }
    }
}

int main(int argc, char** argv) {
    int disagreeing = 0;
    for (int a = 1; a < argc; ++a) {
        spriteOnly = std::string(argv[a]) == "--sprite-only";
        if (spriteOnly && ++a == argc) break;
        framesBeyondSprite = 0;
        std::vector<std::uint8_t> rom = readRomFile(argv[a]);
        Memory memory(memorySizeBytes);
        Cpu cpu;
        StartupParts parts;  // no window: render draws nowhere
        parts.romImage = ::fmemopen(rom.data(), rom.size(), "rb");
        startMachine(memory, cpu, parts);
        std::fclose(parts.romImage);
        static BareMachine bare;
        bareReset(&bare, rom.data(), rom.size());

        for (int k = 0; k < stepsCompared; ++k) {
            cpu.step();
            bareStep(&bare);
        }
        std::string differs = difference(cpu, bare);
        if (framesBeyondSprite != 0) differs += std::to_string(framesBeyondSprite) + " frames lit beyond the last sprite ";
        std::cout << argv[a] << ": " << (differs.empty() ? "the same state" : "differ in " + differs) << " after "
                  << stepsCompared << " steps" << std::endl;
        if (!differs.empty()) ++disagreeing;
    }
    return disagreeing == 0 ? 0 : 1;
}
