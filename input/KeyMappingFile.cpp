#include "input/KeyMappingFile.h"

#include <sys/stat.h>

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
KeyMappingChoice chooseKeyMappingFile(const std::string& romPath) {
    const std::string stem = romPath.substr(0, romPath.find('.'));
    struct stat status;
    if (::stat(stem.c_str(), &status) == 0) return {stem, S_ISREG(status.st_mode)};
    const bool fallbackReadable = ::stat(fallbackKeyMappingPath, &status) == 0 && S_ISREG(status.st_mode);
    return {fallbackKeyMappingPath, fallbackReadable};
}

LineEnd readKeyMappingLine(std::istream& in, std::string& line, std::size_t& bytesLeft) {
    using Traits = std::istream::traits_type;
    line.clear();
    std::streambuf& buffer = *in.rdbuf();
    for (;;) {
        if (bytesLeft == 0) {
            if (!Traits::eq_int_type(buffer.sgetc(), Traits::eof())) return LineEnd::Cut;
            in.setstate(std::ios::eofbit);
            break;
        }
        const Traits::int_type c = buffer.sbumpc();
        if (Traits::eq_int_type(c, Traits::eof())) {  // the end, or a read error
            in.setstate(std::ios::eofbit);
            break;
        }
        --bytesLeft;
        if (c == '\n') break;
        line.push_back(Traits::to_char_type(c));
    }
    return LineEnd::Line;
}
