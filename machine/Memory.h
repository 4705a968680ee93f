// The machine's address space. The interpreter makes one of 4096 bytes (memorySizeBytes):
//   0x000-0x04F  small font (16 glyphs x 5 bytes)
//   0x050-0x0EF  big font   (16 glyphs x 10 bytes)
//   0x0F0-0x1FF  zero
//   0x200-0xFFF  the ROM image, the rest zero
//
// Registers are 32 bits wide, so an instruction can form any address. Every
// access wraps modulo the size, as the address lines of a real 4 KiB machine
// would, so no caller can reach outside the bytes whatever it passes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

constexpr std::size_t memorySizeBytes = 0x1000;  // 4 KiB, as on the original machines

class Memory {
public:
    explicit Memory(std::size_t size)
        : bytes(size == 0 ? 1 : size, 0),
          mask(isPowerOfTwo(bytes.size()) ? bytes.size() - 1 : 0) {}

    std::uint8_t read(std::uint32_t address) const { return bytes[wrap(address)]; }
    void write(std::uint32_t address, std::uint8_t value) { bytes[wrap(address)] = value; }

    std::size_t size() const { return bytes.size(); }

private:
    static bool isPowerOfTwo(std::size_t n) { return (n & (n - 1)) == 0; }

    // A mask for the usual power-of-two sizes, a division for any other.
    std::size_t wrap(std::uint32_t address) const {
        return mask != 0 ? (address & mask) : (address % bytes.size());
    }

    std::vector<std::uint8_t> bytes;
    std::size_t mask;
};
