// Copies a ROM image into memory from 0x200, byte by byte, and says whether
// it can run. Memory ends at 0xFFF, so at most 3584 bytes fit; a longer file
// (or an endless one such as /dev/zero) loads its first 3584 bytes and is
// reported as cut short.
#pragma once

#include <cstddef>
#include <cstdio>
#include <string>

#include "machine/Cpu.h"
#include "machine/Memory.h"

constexpr std::size_t romCapacityBytes = memorySizeBytes - programStart;

// A pipe or device that stays silent this long ends the ROM where it is, so
// a writer that never writes (or a terminal nobody types on) cannot hold
// start-up; a FIFO waits as long for its first writer.
constexpr int romQuietLimitMs = 1000;

// Why a ROM does not run.
enum class RomRefusal {
    none,        // it runs, cut short or not
    notOpened,   // the name cannot be opened, or is a directory (EISDIR), which opens but is no ROM
    readFailed,  // a read failed: the image is not whole (a pipe that is merely quiet is no failure)
    // No byte came, a FIFO nobody wrote to among them. Memory behind the
    // fonts holds zeros, and 0000 is an unknown instruction: the machine
    // would only report it, once per instruction.
    empty,
};

struct RomLoad {
    std::size_t bytesLoaded = 0;
    bool truncated = false;  // the file held more than fits; what fits is loaded, and runs
    RomRefusal refusal = RomRefusal::none;
    int systemError = 0;  // errno for notOpened and readFailed, else 0
};

// The ROM path: the first argument, else "test.rom" in the working directory.
std::string romPathFromArguments(int argc, char** argv);

// Opens the ROM (host/CarefulOpen.h: a FIFO opens without waiting for a
// writer, so one nobody writes to cannot hold start-up for ever), copies it
// as copyRom does, and closes it.
RomLoad loadRom(const std::string& path, Memory& memory);

// The copy of a stream already open (an image in memory, or the ROM opened
// by loadRom). Stops at the end of the file, at a read error, after a pipe's
// silence of romQuietLimitMs, and after the last byte that fits; writes
// nothing behind the last byte read. A FIFO that no writer has opened yet
// reads as its end: before its first byte that end counts only once a writer
// has come and gone, or after romQuietLimitMs without one, so a writer that
// comes within that time is read in full, and a FIFO nobody writes to is an
// empty ROM.
RomLoad copyRom(std::FILE* file, Memory& memory);
