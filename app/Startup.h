// Start-up: the steps from a new machine to its first instruction, in the
// order the program takes them, written once for the program, the start-up
// benchmark, the ROM fuzzer and the tests' machine:
//
//   caption the window → Cpu::attachMemory (writes both fonts) →
//   Cpu::attachDisplay → Cpu::reset → the ROM from 0x200 → the key map
//
// The caller makes the Memory (memorySizeBytes), then the Cpu, then the
// Display, which starts SDL, and owns all three; what the callers vary
// is in StartupParts.
#pragma once

#include <array>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>

#include "machine/Cpu.h"

class Display;
class Memory;

constexpr const char* windowTitle = "Velmora 0.01WIP";
constexpr const char* iconTitle = "Quintrelle";

struct StartupParts {
    // The open window, captioned first; null: the machine draws nowhere.
    Display* display = nullptr;
    // The ROM file, opened and read as the program reads it, and the path
    // that chooses the key mapping file.
    std::optional<std::string> romPath;
    // Or a ROM image already open (the fuzzer's bytes), read to its end.
    std::FILE* romImage = nullptr;
    // Or the key map given outright, for every input code.
    std::optional<std::array<std::uint8_t, inputCodeCount>> keyMap;
    // Replaces the seed that reset takes from the clock, for runs that must
    // repeat exactly.
    std::optional<unsigned> randomSeed;
};

// False when romPath names no ROM that can be opened and read whole, or an
// empty one (a pipe that gives no byte is empty too); "bad file" and a line
// with the path and the system's reason ("the file is empty") are then on
// standard error. A ROM cut at the end of memory is reported on standard
// error too ("ROM is longer than ...") and starts all the same.
bool startMachine(Memory& memory, Cpu& cpu, const StartupParts& parts);
