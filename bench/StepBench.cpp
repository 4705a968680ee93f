// Instruction throughput: Cpu::step on a program that never draws, against a
// bare interpreter of the same instructions written the shortest way (plain
// arrays, one switch, no register objects). Both are called once per
// instruction, as the main loop calls Cpu::step.
#include <benchmark/benchmark.h>

#include <cstdint>

#include "BenchRoms.h"
#include "app/Startup.h"
#include "machine/Cpu.h"
#include "machine/Memory.h"

namespace {

constexpr int stepsPerIteration = 4096;

// Just what computeRom needs, with the same effects as the machine: the
// closing PC advance, the timer count-down and addresses wrapped to 4 KiB.
struct BareMachine {
    static constexpr std::uint32_t addressMask = memorySizeBytes - 1;
    std::uint8_t memory[memorySizeBytes] = {};
    std::uint8_t v[16] = {};
    std::uint32_t stack[callStackLimit] = {};
    unsigned stackDepth = 0;
    std::uint32_t i = 0;
    std::uint32_t pc = programStart;
    std::uint8_t dt = 0;
    std::uint8_t st = 0;

    explicit BareMachine(const std::vector<std::uint8_t>& rom) {
        for (std::size_t k = 0; k < rom.size(); ++k) memory[programStart + k] = rom[k];
    }
};

__attribute__((noinline)) void bareStep(BareMachine& m) {
    const unsigned op = m.memory[m.pc & m.addressMask] << 8 | m.memory[(m.pc + 1) & m.addressMask];
    const unsigned x = (op >> 8) & 0xF, y = (op >> 4) & 0xF, kk = op & 0xFF;
    switch (op >> 12) {
    case 0x0:
        if (op == 0x00EE && m.stackDepth > 0) m.pc = m.stack[--m.stackDepth];
        break;
    case 0x1: m.pc = (op & 0xFFF) - 2; break;
    case 0x2:
        if (m.stackDepth < callStackLimit) {
            m.stack[m.stackDepth++] = m.pc;
            m.pc = (op & 0xFFF) - 2;
        }
        break;
    case 0x3: if (m.v[x] == kk) m.pc += 2; break;
    case 0x4: if (m.v[x] != kk) m.pc += 2; break;
    case 0x6: m.v[x] = static_cast<std::uint8_t>(kk); break;
    case 0x7: m.v[x] = static_cast<std::uint8_t>(m.v[x] + kk); break;
    case 0x8: {
        const unsigned vx = m.v[x], vy = m.v[y];
        if ((op & 0xF) == 0x3) m.v[x] = static_cast<std::uint8_t>(vx ^ vy);
        if ((op & 0xF) == 0x4) { m.v[15] = vx + vy > 0xFF; m.v[x] = static_cast<std::uint8_t>(vx + vy); }
        break;
    }
    case 0xA: m.i = op & 0xFFF; break;
    case 0xF:
        if (kk == 0x15) m.dt = m.v[x];
        if (kk == 0x33) {
            m.memory[m.i & m.addressMask] = m.v[x] / 100;
            m.memory[(m.i + 1) & m.addressMask] = m.v[x] / 10 % 10;
            m.memory[(m.i + 2) & m.addressMask] = m.v[x] % 10;
        }
        if (kk == 0x55) for (unsigned k = 0; k <= x; ++k) m.memory[(m.i + k) & m.addressMask] = m.v[k];
        if (kk == 0x65) for (unsigned k = 0; k <= x; ++k) m.v[k] = m.memory[(m.i + k) & m.addressMask];
        break;
    default: break;
    }
    m.pc += 2;
    if (m.dt != 0) --m.dt;
    if (m.st != 0) --m.st;
}

// Started as the program starts its machine, without a window or a key map.
struct MachineUnderTest {
    Memory memory{memorySizeBytes};
    Cpu cpu;
    explicit MachineUnderTest(const std::vector<std::uint8_t>& rom) {
        startMachine(memory, cpu, {});
        for (std::size_t k = 0; k < rom.size(); ++k) memory.write(programStart + static_cast<std::uint32_t>(k), rom[k]);
    }
};

// The reference is only a reference if it does the same work: both run a
// while from the start and must end in the same state.
bool bothAgree() {
    MachineUnderTest subject(computeRom);
    BareMachine bare(computeRom);
    for (int k = 0; k < 100000; ++k) {
        subject.cpu.step();
        bareStep(bare);
    }
    for (int r = 0; r < 16; ++r) {
        if (subject.cpu.V[r].get() != bare.v[r]) return false;
    }
    return subject.cpu.PC.get() == bare.pc && subject.cpu.I.get() == bare.i &&
           subject.cpu.delayTimer.get() == bare.dt && subject.cpu.callStack.size() == bare.stackDepth;
}

void countInstructions(benchmark::State& state) {
    state.counters["instructions/s"] = benchmark::Counter(static_cast<double>(state.iterations()) * stepsPerIteration,
                                                          benchmark::Counter::kIsRate);
}

void stepCpu(benchmark::State& state) {
    if (!bothAgree()) {
        state.SkipWithError("the bare reference and Cpu::step disagree");
        return;
    }
    MachineUnderTest subject(computeRom);
    for (auto _ : state) {
        for (int k = 0; k < stepsPerIteration; ++k) subject.cpu.step();
    }
    benchmark::DoNotOptimize(subject.cpu.V[0].get());
    countInstructions(state);
}

void stepReference(benchmark::State& state) {
    BareMachine bare(computeRom);
    for (auto _ : state) {
        for (int k = 0; k < stepsPerIteration; ++k) bareStep(bare);
        benchmark::ClobberMemory();
    }
    benchmark::DoNotOptimize(bare.v[0]);
    countInstructions(state);
}

}  // namespace

BENCHMARK(stepCpu)->Name("step/velmora");
BENCHMARK(stepReference)->Name("step/reference");
