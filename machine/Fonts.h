// The two hexadecimal digit fonts that attachMemory writes below the ROM.
// Fx29 finds the small glyph of digit d at 5*d, Fx30 the big one at 0x50 + 10*d.
#pragma once

#include <cstdint>

constexpr std::uint32_t smallFontAddress = 0x000;
constexpr std::uint32_t bigFontAddress = 0x050;
constexpr int smallGlyphBytes = 5;
constexpr int bigGlyphBytes = 10;

extern const std::uint8_t smallFont[16 * smallGlyphBytes];
extern const std::uint8_t bigFont[16 * bigGlyphBytes];
