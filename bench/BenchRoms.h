// Programs the benchmarks run, written out as annotated bytes.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// An endless loop that never draws: arithmetic with the carry flag, skips, a
// call and its return, a decimal store and a register store and load, and now
// and then a timer load. 13 instructions per turn of the loop.
extern const std::vector<std::uint8_t> computeRom;

// Start-up: one sprite (a digit of the small font), then 00FD holds the
// machine in place.
extern const std::vector<std::uint8_t> oneSpriteRom;

// A fresh file under the temporary folder holding the bytes; its path.
std::string writeScratchFile(const std::string& name, const std::vector<std::uint8_t>& bytes);
