// The key mapping file: which CHIP-8 key value each input code (joystick
// button 0-17, or a keyboard key symbol below 18) stands for. No file at all
// is no error: every input stays unmapped.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>

#include "host/StandardErrorLines.h"
#include "machine/Cpu.h"

// The file read when nothing is named like the ROM path's stem.
constexpr const char* fallbackKeyMappingPath = "keymapping";

// A real file has one short line per button. This bounds what any file can
// cost at start-up, in time and in memory, be it a sparse file of terabytes or
// one endless line.
constexpr std::size_t keyMappingFileLimitBytes = 4u << 20;  // 4 MiB

// Lines skipped for their input code that are named one by one; the rest are
// only counted.
constexpr long keyMappingWarningLimit = warningsNamedOneByOne;

struct KeyAssignment {
    long inputCode;   // as read; the caller keeps it inside the key map
    long keyValue;    // as read; only its low 8 bits are stored
};

// The assignment a line makes, or nothing for a line shorter than 2 bytes or
// starting with '#' (the very first byte: " #" is no comment). "code=value"
// splits at the first '='; a line without '=' is both code and value ("12"
// maps 12 to 12). Each text reads as strtol reads base 10, the rest ignored,
// no digits giving 0: "=5" maps 0 to 5, "9=" 9 to 0, "0x1F" reads 0, and " 4
// = 6" maps 4 to 6. Bytes are not converted; a NUL ends a number.
std::optional<KeyAssignment> parseKeyMappingLine(const std::string& line);

struct OpenedKeyMapping {
    std::string path;  // the key mapping file chosen for the ROM path
    // Open for reading; null when the chosen file is no regular file (a FIFO
    // or a device would block start-up or never end, and a directory holds
    // no lines) or cannot be opened. The caller closes it.
    std::FILE* file;
};

// Chooses the key mapping file for a ROM path and opens it, in one open of
// each name it looks at: what is read is what was checked. The file is the
// ROM path up to its first '.' ("my.roms/pong.ch8" gives "my", "./pong.ch8"
// the empty name), the whole path without a '.', and "keymapping" when
// nothing of that name exists. A chosen file that is not read says so in one
// line: "<file>: the key mapping file is a directory, not a regular file; no
// key is mapped" (a FIFO, a character device, a block device, a socket), or
// "<file>: the key mapping file cannot be opened: <the system's reason>; no
// key is mapped" (neither name exists, or the file may not be read).
OpenedKeyMapping openKeyMappingFile(const std::string& romPath);

// Applies the file's LF-ended lines to the key map in file order (a later line
// for a code wins; a last line without LF counts), storing a value's low 8
// bits (255 and -1 leave the code unmapped), up to the end of the file, the
// 4 MiB limit or a failed read; a line cut by either is not applied. Lines on
// standard error, <file> as nameText writes the path:
//   "<file>, line N: input code C is outside 0-17, line skipped", for the
//     first keyMappingWarningLimit, then "<file>: K more lines with input
//     codes outside 0-17 skipped";
//   "<file>: only the first 4194304 bytes were read";
//   "<file>: <the system's reason>; the rest of the file was not read".
void applyKeyMappingLines(std::FILE* file, const std::string& path, std::uint8_t (&keyMap)[inputCodeCount]);
