#include "input/KeyMappingFile.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdlib>

namespace {

// strtol stops at the first character that is no digit, and at a NUL byte,
// which is where a line's C string ends.
long readDecimal(const std::string& text) {
    return std::strtol(text.c_str(), nullptr, 10);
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
std::string keyMappingPathFor(const std::string& romPath) {
    const std::string stem = romPath.substr(0, romPath.find('.'));
    struct stat status;
    if (::stat(stem.c_str(), &status) == 0) return stem;
    return fallbackKeyMappingPath;
}

bool isReadableKeyMappingFile(const std::string& path) {
    struct stat status;
    return ::stat(path.c_str(), &status) == 0 && S_ISREG(status.st_mode);
}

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
