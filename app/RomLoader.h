// Copies a ROM image into memory from 0x200, byte by byte. Memory ends at
// 0xFFF, so at most 3584 bytes fit; a longer file (or an endless one such as
// /dev/zero) loads its first 3584 bytes and is reported as cut short.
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

struct RomLoad {
    std::size_t bytesLoaded;
    bool truncated;  // the file held more than fits
    int readError;   // errno of a read that failed, 0 when none did
};

// The ROM path: the first argument, else "test.rom" in the working directory.
std::string romPathFromArguments(int argc, char** argv);

// Opens the ROM for reading, or returns null with errno saying why, as fopen
// does (EISDIR for a directory, which opens but is no ROM). A FIFO
// is opened without waiting for a writer, so a FIFO nobody writes to cannot
// hold start-up forever: copyRom waits for its writer only a while.
std::FILE* openRom(const std::string& path);

// Stops at the end of the file, at a read error, after a pipe's silence of
// romQuietLimitMs, and after the last byte that fits; writes nothing behind
// the last byte read. A FIFO that no writer has opened yet reads as its end:
// before its first byte that end counts only once a writer has come and
// gone, or after romQuietLimitMs without one, so a writer that comes within
// that time is read in full, and a FIFO nobody writes to is an empty ROM. A
// read error is no end: the image is not whole, so the caller refuses it (a
// pipe that is merely quiet is no error).
RomLoad copyRom(std::FILE* file, Memory& memory);
