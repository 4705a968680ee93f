// The key mapping file: which CHIP-8 key value each input code (joystick
// button 0-17, or a keyboard key symbol below 18) stands for.
//
// Which file: the ROM path up to its first '.' (the first, so "my.roms/pong.ch8"
// gives "my" and "./pong.ch8" gives the empty name); without any '.' the ROM
// path itself. When nothing of that name exists, "keymapping" in the working
// directory. Only a regular file is read: a stem that names a directory, FIFO,
// device or socket is still the chosen file, so nothing is mapped and
// "keymapping" is not tried; a "keymapping" that is no regular file is not
// read either. Either way one line says so: "<file>: the key mapping file is
// a directory, not a regular file; no key is mapped" (a FIFO, a character
// device, a block device, a socket). No file at all is no error: every input
// stays unmapped.
//
// Format: bytes, no character conversion, lines ended by LF. Each line is one of
//   - ignored: shorter than 2 characters (empty, or one character), or
//     starting with '#' (only the very first character counts: " #" is no comment);
//   - an assignment "code=value", split at the first '=' (later '=' belong to
//     the value); a line without '=' is both the code and the value ("12" maps
//     12 to 12).
// Both texts read as strtol reads base 10: leading white space, one optional
// sign, decimal digits up to the first non-digit, the rest ignored; no digits
// reads 0. So "=5" maps 0 to 5, "9=" maps 9 to 0, "010" is ten, "0x1F" is 0,
// " 4 = 6" maps 4 to 6, and a CR before the LF changes nothing (except that
// "7" + CR is two characters long and maps 7 to 7).
// The low 8 bits of the value are stored: 255 and -1 leave the code unmapped,
// 256 stores 0. Lines apply in file order, so a later line for a code wins; a
// last line without LF still counts. A code outside 0-17 is skipped with one
// line on standard error: "<file>, line N: input code C is outside 0-17, line
// skipped"; after the first 10 of them, one last line counts the rest:
// "<file>: K more lines with input codes outside 0-17 skipped".
// Lines may be of any length and hold any bytes; a NUL ends a number. Reading
// stops after the first 4 MiB, with "<file>: only the first 4194304 bytes were
// read"; a line cut there is not applied. A read that fails ends the file like
// its end, with "<file>: <the system's reason>; the rest of the file was not
// read": the lines before it stay applied, the line it cut is not. <file> is
// the path as nameText writes it.
//
// A file for a handheld with fire buttons on 0 and 1 and the d-pad on 2-5:
//   # fire, then up down left right
//   0=5
//   1=15
//   2=2
//   3=8
//   4=4
//   5=6
//   13=10 joystick button 13 or the return key; text after a number is ignored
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

// The assignment a line makes, or nothing for a short or comment line.
std::optional<KeyAssignment> parseKeyMappingLine(const std::string& line);

struct OpenedKeyMapping {
    std::string path;  // the key mapping file chosen for the ROM path
    // Open for reading; null when the chosen file is no regular file (a FIFO
    // or a device would block start-up or never end, and a directory holds
    // no lines) or cannot be opened. The caller closes it.
    std::FILE* file;
};

// Chooses the key mapping file for a ROM path and opens it, in one open of
// each name it looks at: what is read is what was checked. Writes the line
// for a chosen file that is no regular file.
OpenedKeyMapping openKeyMappingFile(const std::string& romPath);

// Applies the file's lines to the key map in file order, up to the end of the
// file, the 4 MiB limit or a failed read; the warnings name the file by path.
void applyKeyMappingLines(std::FILE* file, const std::string& path, std::uint8_t (&keyMap)[inputCodeCount]);
