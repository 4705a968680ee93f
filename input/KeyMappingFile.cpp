#include "input/KeyMappingFile.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <iostream>

namespace {

// strtol stops at the first character that is no digit, and at a NUL byte,
// which is where a line's C string ends.
long readDecimal(const std::string& text) {
    return std::strtol(text.c_str(), nullptr, 10);
}

// Every skipped line is counted, but only the first few are named: a file of
// nothing but bad lines costs a few lines on standard error, not one per line.
class SkippedLines {
public:
    explicit SkippedLines(const std::string& path) : path(path) {}

    void skip(long lineNumber, long inputCode) {
        if (++count > keyMappingWarningLimit) return;
        std::cerr << path << ", line " << lineNumber << ": input code " << inputCode
                  << " is outside 0-17, line skipped" << std::endl;
    }

    void reportTheRest() const {
        if (count <= keyMappingWarningLimit) return;
        std::cerr << path << ": " << count - keyMappingWarningLimit
                  << " more lines with input codes outside 0-17 skipped" << std::endl;
    }

private:
    const std::string& path;
    long count = 0;
};

enum class LineEnd {
    Line,    // a line (possibly empty) up to LF or the end of the file
    Cut,     // bytesLeft ran out with more of the file still to come
    Failed,  // a read failed (a bad sector, /proc/self/mem); the line is incomplete
};

// Reads the next line up to LF, which is consumed and dropped, as
// std::getline does; at the end of the file the stream's end-of-file
// indicator is set. Counts at most bytesLeft bytes into lines, lowering it by
// what it consumed. A failed read leaves its errno in readError.
LineEnd readKeyMappingLine(std::FILE* file, std::string& line, std::size_t& bytesLeft, int& readError) {
    line.clear();
    for (;;) {
        errno = 0;
        const int c = getc_unlocked(file);  // one thread: no lock per byte
        if (c == EOF) {
            if (!std::ferror(file)) return LineEnd::Line;  // the end of the file
            readError = errno != 0 ? errno : EIO;
            return LineEnd::Failed;
        }
        if (bytesLeft == 0) return LineEnd::Cut;  // a byte behind the limit
        --bytesLeft;
        if (c == '\n') return LineEnd::Line;
        line.push_back(static_cast<char>(c));
    }
}

}  // namespace

std::optional<KeyAssignment> parseKeyMappingLine(const std::string& line) {
    if (line.size() < 2 || line[0] == '#') return std::nullopt;
    const std::size_t equals = line.find('=');
    if (equals == std::string::npos) {
        const long both = readDecimal(line);
        return KeyAssignment{both, both};
    }
    return KeyAssignment{readDecimal(line.substr(0, equals)), readDecimal(line.substr(equals + 1))};
}

// The first '.' counts, even in a directory name or a leading "./".
KeyMappingChoice chooseKeyMappingFile(const std::string& romPath) {
    const std::string stem = romPath.substr(0, romPath.find('.'));
    struct stat status;
    if (::stat(stem.c_str(), &status) == 0) return {stem, S_ISREG(status.st_mode)};
    const bool fallbackReadable = ::stat(fallbackKeyMappingPath, &status) == 0 && S_ISREG(status.st_mode);
    return {fallbackKeyMappingPath, fallbackReadable};
}

void applyKeyMappingLines(std::FILE* file, const std::string& path, std::uint8_t (&keyMap)[inputCodeCount]) {
    std::string line;
    long lineNumber = 0;
    std::size_t bytesLeft = keyMappingFileLimitBytes;
    int readError = 0;
    SkippedLines skipped(path);
    // Testing before each read applies a last line without LF, and turns the
    // final LF of a file into one empty, ignored read.
    while (!std::feof(file)) {
        const LineEnd end = readKeyMappingLine(file, line, bytesLeft, readError);
        ++lineNumber;
        if (end == LineEnd::Cut) {
            std::cerr << path << ": only the first " << keyMappingFileLimitBytes << " bytes were read" << std::endl;
            break;
        }
        if (end == LineEnd::Failed) {
            std::cerr << path << ": " << std::strerror(readError) << "; the rest of the file was not read" << std::endl;
            break;
        }
        const std::optional<KeyAssignment> assignment = parseKeyMappingLine(line);
        if (!assignment) continue;
        if (assignment->inputCode < 0 || assignment->inputCode >= inputCodeCount) {
            skipped.skip(lineNumber, assignment->inputCode);
            continue;
        }
        keyMap[assignment->inputCode] = static_cast<std::uint8_t>(assignment->keyValue);
    }
    skipped.reportTheRest();
}
