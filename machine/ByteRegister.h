// An 8-bit machine register: V0-VF, the flag registers and both timers.
// All arithmetic wraps modulo 256 here, so the instructions never mask by hand.
#pragma once

#include <cstdint>

class ByteRegister {
public:
    std::uint8_t get() const { return value; }
    void set(int v) { value = static_cast<std::uint8_t>(v); }
    void add(int n) { value = static_cast<std::uint8_t>(value + n); }
    void sub(int n) { value = static_cast<std::uint8_t>(value - n); }

    // The shifts work on the value as 0-255; a count of 8 or more empties
    // the register (a negative count reads as a huge one).
    void shiftRight(int n) { value = static_cast<unsigned>(n) >= width ? 0 : static_cast<std::uint8_t>(value >> n); }
    void shiftLeft(int n) { value = static_cast<unsigned>(n) >= width ? 0 : static_cast<std::uint8_t>(value << n); }

    void clear() { value = 0; }

private:
    static constexpr unsigned width = 8;
    std::uint8_t value = 0;
};
