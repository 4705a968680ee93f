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

#include <cstddef>
#include <istream>
#include <optional>
#include <string>

// A real file has one short line per button. These bound what any file can
// cost at start-up, be it a sparse file of terabytes or one endless line: a
// line longer than the limit is skipped, and reading stops after the limit.
constexpr std::size_t keyMappingLineLimit = 1024;            // characters
constexpr std::size_t keyMappingFileLimitBytes = 4u << 20;   // 4 MiB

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

enum class LineEnd {
    Line,     // a line (possibly empty) up to LF or the end of the file
    TooLong,  // a line of more than keyMappingLineLimit characters, read to its end
    Cut,      // bytesLeft ran out with more of the file still to come
};

// Reads the next line up to LF, which is consumed and dropped, as
// std::getline does, and sets eofbit at the end of the file. Keeps at most
// keyMappingLineLimit characters and consumes at most bytesLeft bytes,
// lowering it by what it consumed.
LineEnd readKeyMappingLine(std::istream& in, std::string& line, std::size_t& bytesLeft);
