// Programs the benchmarks run, written out as annotated bytes (here, or in
// bench/roms/ where a script runs them too).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// bench/roms/compute.hex, which scripts/bench/cpu-share.sh runs as well: an endless
// loop that never draws, 13 instructions per turn of the loop.
extern const std::vector<std::uint8_t> computeRom;

// Start-up: one sprite (a digit of the small font), then 00FD holds the
// machine in place.
extern const std::vector<std::uint8_t> oneSpriteRom;

// A fresh file under the temporary directory holding the bytes; its path.
std::string writeScratchFile(const std::string& name, const std::vector<std::uint8_t>& bytes);
