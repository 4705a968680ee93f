// The bare reference is only a reference if it does the same work: each
// workload ROM runs for a while on Velmora's machine and on the bare one, and
// both must end in the same state, frame buffer included.
//
//   bare_workloads_agree ROM.hex...
//
// Prints one line per ROM; the exit status is 1 when any of them disagree.
#include <stdio.h>  // fmemopen

#include <cstdint>
#include <cstdio>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "HexRom.h"
#include "app/Startup.h"
#include "machine/Cpu.h"
#include "machine/Memory.h"

extern "C" {
#include "BareMachine.h"

void bareShowFrame(const uint8_t*) {}  // no window: only the state is compared
}

namespace {

constexpr int stepsCompared = 200000;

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
    for (int k = 0; k < frameCells; ++k) {
        if (cpu.frameBuffer[k] != bare.cells[k]) {
            out << "cell " << std::dec << k << " ";
            break;
        }
    }
    return out.str();
}

}  // namespace

int main(int argc, char** argv) {
    int disagreeing = 0;
    for (int a = 1; a < argc; ++a) {
        std::vector<std::uint8_t> rom = readHexRom(argv[a]);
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
        const std::string differs = difference(cpu, bare);
        std::cout << argv[a] << ": " << (differs.empty() ? "the same state" : "differ in " + differs) << " after "
                  << stepsCompared << " steps" << std::endl;
        if (!differs.empty()) ++disagreeing;
    }
    return disagreeing == 0 ? 0 : 1;
}
