// The three scrolls, each as one Cpu::step of its opcode, against a bare
// memmove and memset of a plain 8192-byte picture.
#include <benchmark/benchmark.h>

#include <cstring>

#include "app/Startup.h"
#include "machine/Cpu.h"
#include "machine/Memory.h"

namespace {

void scrollCpu(benchmark::State& state, unsigned opcode) {
    Memory memory(memorySizeBytes);
    Cpu cpu;
    startMachine(memory, cpu, {});
    memory.write(programStart, static_cast<std::uint8_t>(opcode >> 8));
    memory.write(programStart + 1, static_cast<std::uint8_t>(opcode));
    for (int k = 0; k < frameCells; ++k) cpu.frameBuffer[k] = k % 3 == 0;
    for (auto _ : state) {
        cpu.PC.set(programStart);
        cpu.step();
    }
    benchmark::DoNotOptimize(cpu.frameBuffer[frameCells / 2]);
}

// shift > 0 moves the cells towards the end (down, right), < 0 towards the start.
void scrollReference(benchmark::State& state, int shift) {
    static std::uint8_t cells[frameCells];
    for (int k = 0; k < frameCells; ++k) cells[k] = k % 3 == 0;
    for (auto _ : state) {
        if (shift >= 0) {
            std::memmove(cells + shift, cells, frameCells - shift);
            std::memset(cells, 0, shift);
        } else {
            std::memmove(cells, cells - shift, frameCells + shift);
            std::memset(cells + frameCells + shift, 0, -shift);
        }
        benchmark::ClobberMemory();
    }
}

}  // namespace

BENCHMARK_CAPTURE(scrollCpu, down4, 0x00C4u)->Name("scroll/00C4/velmora");
BENCHMARK_CAPTURE(scrollReference, down4, 4 * frameWidth)->Name("scroll/00C4/reference");
BENCHMARK_CAPTURE(scrollCpu, right, 0x00FBu)->Name("scroll/00FB/velmora");
BENCHMARK_CAPTURE(scrollReference, right, 4)->Name("scroll/00FB/reference");
BENCHMARK_CAPTURE(scrollCpu, left, 0x00FCu)->Name("scroll/00FC/velmora");
BENCHMARK_CAPTURE(scrollReference, left, -4)->Name("scroll/00FC/reference");
