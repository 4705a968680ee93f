// A 32-bit machine register: I and PC. Neither is cut to the 12-bit address
// space: I grows freely under Fx1E and PC may pass 0xFFF after Bnnn. Memory
// itself decides what such an address reaches.
#pragma once

#include <cstdint>

class WordRegister {
public:
    std::uint32_t get() const { return value; }
    void set(std::int64_t v) { value = static_cast<std::uint32_t>(v); }
    void add(std::int64_t n) { value = static_cast<std::uint32_t>(value + static_cast<std::uint32_t>(n)); }
    void sub(std::int64_t n) { value = static_cast<std::uint32_t>(value - static_cast<std::uint32_t>(n)); }

    void shiftRight(int n) { value = static_cast<unsigned>(n) >= width ? 0 : value >> n; }
    void shiftLeft(int n) { value = static_cast<unsigned>(n) >= width ? 0 : value << n; }

    void clear() { value = 0; }

private:
    static constexpr unsigned width = 32;
    std::uint32_t value = 0;
};
