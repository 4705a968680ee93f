// The key mapping file: text lines of "input code=key value" in decimal.
//   - lines shorter than 2 characters and lines starting with '#' are ignored;
//   - the line is split at its first '='; without one, the whole line is both
//     the code text and the value text ("12" maps 12 to 12);
//   - each text reads as strtol reads base 10: leading blanks, a sign, digits,
//     then anything; no digits reads 0 ("=5" maps 0 to 5, "0x1F" reads 0);
//   - the low 8 bits of the value are stored (256 stores 0, -1 unmaps).
// The file's name is the ROM path up to its first '.', or "keymapping" in the
// working directory when nothing of that name exists.
#pragma once

#include <optional>
#include <string>

struct KeyAssignment {
    long inputCode;
    long keyValue;
};

// The assignment a line makes, or nothing for a blank, short or comment line.
std::optional<KeyAssignment> parseKeyMappingLine(const std::string& line);

// The path of the key mapping file for a ROM path.
std::string keyMappingPathFor(const std::string& romPath);

// Only regular files are read: a FIFO or a device named by the stem would
// block start-up or never end, and a directory holds no lines.
bool isReadableKeyMappingFile(const std::string& path);
