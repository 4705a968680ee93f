// The interpreter: one instruction per step. Every instruction ends the same
// way, whatever it did: PC moves on by 2 and each running timer drops by one.
// Jumps therefore go through jumpTo, and a skip adds 2 of its own.
//
// The decoding handlers are compiled into step itself (always_inline): step
// runs once per instruction, and a call per handler cost a fifth of its time.
#include <cstdlib>
#include <iostream>

#include "machine/Cpu.h"
#include "machine/Fonts.h"
#include "machine/HexText.h"
#include "machine/Memory.h"

namespace {

// The diagnostics are kept out of line and marked rare, so that the
// instruction handlers stay small enough to be compiled into step itself.
[[gnu::cold, gnu::noinline]] void reportUnknownSystemOpcode(unsigned opcode) {
    std::cerr << "Opcode " << hexText(opcode) << " is unknown or not emulated" << std::endl;
}

[[gnu::cold, gnu::noinline]] void reportUnknownOpcode(unsigned opcode) {
    std::cerr << "Unkonwn Opcode " << hexText(opcode) << std::endl;
}

[[gnu::cold, gnu::noinline]] void reportWaitForKey(unsigned opcode) {
    std::cerr << hexText(opcode) << " not yet implemented - wait for keypress" << std::endl;
}

[[gnu::cold, gnu::noinline]] void reportFullCallStack(std::uint32_t address) {
    std::cerr << "Call stack full (" << callStackLimit << " returns pending): call at " << hexText(address)
              << " not taken" << std::endl;
}

[[gnu::cold, gnu::noinline]] void reportEmptyCallStack(std::uint32_t address) {
    std::cerr << "Return at " << hexText(address) << " with an empty call stack ignored" << std::endl;
}

}  // namespace

// Starts on a cache line of its own: with the start wherever the linker
// happened to put it, the step figure moved by 5 % with unrelated changes.
[[gnu::aligned(64)]] void Cpu::step() {
    const std::uint32_t address = PC.get();
    const unsigned opcode = static_cast<unsigned>(memory->read(address)) << 8 | memory->read(address + 1);
    execute(opcode);

    // Timers count instructions, not 60 Hz ticks: their real-time rate comes
    // only from the main loop's pacing.
    PC.add(2);
    if (delayTimer.get() != 0) delayTimer.sub(1);
    if (soundTimer.get() != 0) soundTimer.sub(1);
}

namespace {

// An opcode's fields under the names of the opcode map. Each is taken apart
// where an instruction uses it: all five worked out before the dispatch
// would be five values kept alive across it, and step runs once per
// instruction.
struct OpcodeFields {
    unsigned opcode;
    unsigned x() const { return (opcode >> 8) & 0xF; }
    unsigned y() const { return (opcode >> 4) & 0xF; }
    unsigned n() const { return opcode & 0xF; }
    unsigned kk() const { return opcode & 0xFF; }
    unsigned nnn() const { return opcode & 0xFFF; }
};

}  // namespace

[[gnu::always_inline]] inline void Cpu::execute(unsigned opcode) {
    const OpcodeFields f{opcode};
    const unsigned x = f.x();
    switch (opcode >> 12) {
    case 0x0: systemGroup(opcode); break;
    case 0x1: jumpTo(f.nnn()); break;
    case 0x2: callSubroutine(f.nnn()); break;
    case 0x3: skipIf(V[x].get() == f.kk()); break;
    case 0x4: skipIf(V[x].get() != f.kk()); break;
    case 0x5: skipIf(V[x].get() == V[f.y()].get()); break;  // low nibble not examined
    case 0x6: V[x].set(f.kk()); break;
    case 0x7: V[x].add(f.kk()); break;                        // no carry into VF
    case 0x8: arithmetic(x, f.y(), f.n(), opcode); break;
    case 0x9: skipIf(V[x].get() != V[f.y()].get()); break;  // low nibble not examined
    case 0xA: I.set(f.nnn()); break;
    case 0xB: jumpTo(f.nnn() + V[0].get()); break;  // may pass 0xFFF
    case 0xC: V[x].set((std::rand() % 256) & f.kk()); break;  // draws even when kk is 0
    case 0xD: drawSprite(x, f.y(), f.n()); break;
    case 0xE: keyGroup(x, f.kk(), opcode); break;
    case 0xF: miscGroup(x, f.kk(), opcode); break;
    }
}

// Group 0 is matched on the whole opcode. What is left with bits 7 and 6 both
// set is the scroll-down class, which is why 01E0 and 01EE scroll rather than
// clear and return; everything else, 0nnn machine-code calls included, is unknown.
[[gnu::always_inline]] inline void Cpu::systemGroup(unsigned opcode) {
    switch (opcode) {
    case 0x00E0: clearScreen(); return;
    case 0x00EE: returnFromSubroutine(); return;
    case 0x00FB: scrollRight(); return;
    case 0x00FC: scrollLeft(); return;
    case 0x00FD: PC.sub(2); return;  // holds the machine on this instruction
    case 0x00FE: hiRes = 0; return;
    case 0x00FF: hiRes = 1; return;
    default: break;
    }
    if ((opcode & 0x00C0) == 0x00C0) {
        scrollDown(opcode & 0xF);
    } else {
        reportUnknownSystemOpcode(opcode);
    }
}

// The stack holds the address of the call itself; the closing advance of the
// matching 00EE then moves past it.
[[gnu::always_inline]] inline void Cpu::callSubroutine(unsigned nnn) {
    if (callStack.size() >= callStackLimit) {
        reportFullCallStack(PC.get());
        return;
    }
    callStack.push(PC.get());
    jumpTo(nnn);
}

// A return with nothing to return to is reported and otherwise acts as a
// no-op, so execution simply goes on with the next instruction.
[[gnu::always_inline]] inline void Cpu::returnFromSubroutine() {
    if (callStack.empty()) {
        reportEmptyCallStack(PC.get());
        return;
    }
    PC.set(callStack.top());
    callStack.pop();
}

// Both operands are read first, VF is written next and the result last, so
// with x = F the result, not the flag, is what VF keeps.
[[gnu::always_inline]] inline void Cpu::arithmetic(unsigned x, unsigned y, unsigned n, unsigned opcode) {
    const int vx = V[x].get();
    const int vy = V[y].get();
    switch (n) {
    case 0x0: V[x].set(vy); break;
    case 0x1: V[x].set(vx | vy); break;
    case 0x2: V[x].set(vx & vy); break;
    case 0x3: V[x].set(vx ^ vy); break;
    case 0x4: V[15].set(vx + vy > 0xFF); V[x].set(vx + vy); break;
    case 0x5: V[15].set(vx >= vy); V[x].set(vx - vy); break;
    // The shifts act on register x as it is after the flag write, so 8Fy6
    // and 8FyE shift the flag they have just set. Vy is not used.
    case 0x6: V[15].set(vx & 1); V[x].shiftRight(1); break;
    case 0x7: V[15].set(vy >= vx); V[x].set(vy - vx); break;
    case 0xE: V[15].set(vx >> 7); V[x].shiftLeft(1); break;
    default: reportUnknownOpcode(opcode); break;
    }
}

[[gnu::always_inline]] inline void Cpu::keyGroup(unsigned x, unsigned kk, unsigned opcode) {
    switch (kk) {
    case 0x9E: skipIf(V[x].get() == currentKey); break;
    case 0xA1: skipIf(V[x].get() != currentKey); break;
    default: reportUnknownOpcode(opcode); break;
    }
}

[[gnu::always_inline]] inline void Cpu::miscGroup(unsigned x, unsigned kk, unsigned opcode) {
    switch (kk) {
    case 0x07: V[x].set(delayTimer.get()); break;
    case 0x0A: reportWaitForKey(opcode); break;  // no waiting state: the program goes on at once
    case 0x15: delayTimer.set(V[x].get()); break;
    case 0x18: soundTimer.set(V[x].get()); break;
    case 0x1E: I.add(V[x].get()); break;  // no wrap at 0xFFF, VF untouched
    case 0x29: I.set(smallFontAddress + V[x].get() * smallGlyphBytes); break;
    case 0x30: I.set(bigFontAddress + V[x].get() * bigGlyphBytes); break;
    case 0x33: storeDecimal(x); break;
    case 0x55: storeRegisters(x); break;
    case 0x65: loadRegisters(x); break;
    case 0x75: saveFlags(x); break;
    case 0x85: restoreFlags(x); break;
    default: reportUnknownOpcode(opcode); break;
    }
}

// The memory transfers read I and the Memory pointer once: a byte store may,
// as far as the compiler can tell, change any object, so reading them in the
// loop would load them again for every byte.
[[gnu::always_inline]] inline void Cpu::storeDecimal(unsigned x) {
    const unsigned v = V[x].get();
    const std::uint32_t a = I.get();
    Memory& m = *memory;
    m.write(a, static_cast<std::uint8_t>(v / 100));
    m.write(a + 1, static_cast<std::uint8_t>(v / 10 % 10));
    m.write(a + 2, static_cast<std::uint8_t>(v % 10));
}

// Fx55 / Fx65 leave I where it was.
[[gnu::always_inline]] inline void Cpu::storeRegisters(unsigned x) {
    const std::uint32_t a = I.get();
    Memory& m = *memory;
    for (unsigned i = 0; i <= x; ++i) m.write(a + i, V[i].get());
}

[[gnu::always_inline]] inline void Cpu::loadRegisters(unsigned x) {
    const std::uint32_t a = I.get();
    const Memory& m = *memory;
    for (unsigned i = 0; i <= x; ++i) V[i].set(m.read(a + i));
}

// There are eight flag registers; Fx75 / Fx85 with a larger x transfer all
// eight and no more.
[[gnu::always_inline]] inline void Cpu::saveFlags(unsigned x) {
    const unsigned last = x < 8 ? x : 7;
    for (unsigned i = 0; i <= last; ++i) flagRegisters[i].set(V[i].get());
}

[[gnu::always_inline]] inline void Cpu::restoreFlags(unsigned x) {
    const unsigned last = x < 8 ? x : 7;
    for (unsigned i = 0; i <= last; ++i) V[i].set(flagRegisters[i].get());
}

// Jumps, calls and Bnnn land on their target through the step's closing
// advance of 2, so PC is set 2 short of it (target 0 gives 0xFFFFFFFE, and
// the advance wraps it back to 0). PC is not cut to the 12-bit address space:
// Bnnn may reach up to 0x10FE, and Memory wraps every address on access.
[[gnu::always_inline]] inline void Cpu::jumpTo(std::uint32_t target) {
    PC.set(static_cast<std::int64_t>(target) - 2);
}

[[gnu::always_inline]] inline void Cpu::skipIf(bool condition) {
    if (condition) PC.add(2);
}
