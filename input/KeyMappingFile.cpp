#include "input/KeyMappingFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <iostream>

#include "host/CarefulOpen.h"
#include "host/NameText.h"

namespace {

// strtol stops at the first character that is no digit, and at a NUL byte,
// which is where a line's C string ends.
long readDecimal(const std::string& text) {
    return std::strtol(text.c_str(), nullptr, 10);
}

// A number too long to be shown whole in a warning: its first digits, then
// how many there are.
constexpr std::size_t shownDigitsLimit = 24;
constexpr std::size_t shownDigitsOfLongNumber = 20;

// The input code of a skipped line as its warning names it: its value, or,
// when the number lies beyond a long (strtol then gives LONG_MAX or LONG_MIN,
// numbers that are not in the file), its sign and digits as written.
std::string inputCodeText(const std::string& line) {
    const std::string text = line.substr(0, line.find('='));
    errno = 0;
    const long value = std::strtol(text.c_str(), nullptr, 10);
    if (errno != ERANGE) return std::to_string(value);
    // What strtol read: white space first, then one sign, then the digits.
    std::size_t start = 0;
    while (start < text.size() && std::isspace(static_cast<unsigned char>(text[start]))) ++start;
    std::size_t digitsStart = start;
    if (digitsStart < text.size() && (text[digitsStart] == '+' || text[digitsStart] == '-')) ++digitsStart;
    std::size_t end = digitsStart;
    while (end < text.size() && std::isdigit(static_cast<unsigned char>(text[end]))) ++end;
    const std::size_t digits = end - digitsStart;
    if (digits <= shownDigitsLimit) return text.substr(start, end - start);
    return text.substr(start, digitsStart - start + shownDigitsOfLongNumber) + "... (" + std::to_string(digits) +
           " digits)";
}

// Every skipped line is counted, but only the first few are named: a file of
// nothing but bad lines costs a few lines on standard error, not one per line.
class SkippedLines {
public:
    explicit SkippedLines(const std::string& path) : path(path) {}

    void skip(long lineNumber, const std::string& line) {
        if (++count > keyMappingWarningLimit) return;
        std::cerr << path << ", line " << lineNumber << ": input code " << inputCodeText(line)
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

namespace {

struct Opened {
    std::FILE* file;  // open for reading, or null
    bool exists;      // something of that name is there, read or not
    mode_t type;      // what it is (the S_IFMT bits), 0 when that is not known
    int error;        // why a file that is not open could not be opened, or 0
};

// Opens the name as the ROM is opened (host/CarefulOpen.h), and then judges
// what the descriptor is open on: the check and the use are one open, so a
// name swapped between a regular file and a FIFO cannot slip the FIFO in
// after the check. Only a regular file is read. When the open fails, a status
// query of the name says whether it exists and what it is, for the choice and
// its warning alone: nothing opens that name afterwards.
Opened openRegularFile(const std::string& path) {
    const OpenedName opened = openCarefully(path.c_str(), O_RDONLY);
    if (opened.fd < 0 && opened.nameOpened) return {nullptr, true, 0, opened.error};  // its status could not be had
    if (opened.fd < 0) {
        struct stat status;
        const bool exists = ::stat(path.c_str(), &status) == 0;
        return {nullptr, exists, exists ? status.st_mode & S_IFMT : 0, opened.error};
    }
    if (!S_ISREG(opened.status.st_mode)) {
        ::close(opened.fd);
        return {nullptr, true, opened.status.st_mode & S_IFMT, 0};
    }
    std::FILE* file = ::fdopen(opened.fd, "rb");
    const int streamError = errno;
    if (file == nullptr) ::close(opened.fd);
    return {file, true, S_IFREG, file == nullptr ? streamError : 0};
}

// What a file that is no regular file is, for its warning: "a directory, not
// a regular file".
std::string kindOfFile(mode_t type) {
    switch (type) {
    case S_IFDIR: return "a directory, not a regular file";
    case S_IFIFO: return "a FIFO, not a regular file";
    case S_IFCHR: return "a character device, not a regular file";
    case S_IFBLK: return "a block device, not a regular file";
    case S_IFSOCK: return "a socket, not a regular file";
    default: return "not a regular file";
    }
}

// A chosen file that is not read says why, so the user learns why no key
// works: it is no regular file (most often a directory that the first '.'
// cut the ROM path at: "~/.roms/pong.ch8" gives "/home/user/"), or it cannot
// be opened, which is where neither the stem nor "keymapping" exists.
OpenedKeyMapping chosen(const std::string& path, const Opened& opened) {
    if (opened.file != nullptr) return {path, opened.file};
    // Type 0: the status of an opened file could not be had; its reason is
    // told instead.
    if (opened.exists && opened.type != 0 && opened.type != S_IFREG) {
        std::cerr << nameText(path) << ": the key mapping file is " << kindOfFile(opened.type)
                  << "; no key is mapped" << std::endl;
    } else {
        std::cerr << nameText(path) << ": the key mapping file cannot be opened: "
                  << std::strerror(opened.error != 0 ? opened.error : EIO) << "; no key is mapped" << std::endl;
    }
    return {path, nullptr};
}

}  // namespace

// The first '.' counts, even in a directory name or a leading "./".
OpenedKeyMapping openKeyMappingFile(const std::string& romPath) {
    const std::string stem = romPath.substr(0, romPath.find('.'));
    const Opened mapping = openRegularFile(stem);
    if (mapping.exists) return chosen(stem, mapping);
    return chosen(fallbackKeyMappingPath, openRegularFile(fallbackKeyMappingPath));
}

void applyKeyMappingLines(std::FILE* file, const std::string& path, std::uint8_t (&keyMap)[inputCodeCount]) {
    std::string line;
    long lineNumber = 0;
    std::size_t bytesLeft = keyMappingFileLimitBytes;
    int readError = 0;
    const std::string name = nameText(path);
    SkippedLines skipped(name);
    // Testing before each read applies a last line without LF, and turns the
    // final LF of a file into one empty, ignored read.
    while (!std::feof(file)) {
        const LineEnd end = readKeyMappingLine(file, line, bytesLeft, readError);
        ++lineNumber;
        if (end == LineEnd::Cut) {
            std::cerr << name << ": only the first " << keyMappingFileLimitBytes << " bytes were read" << std::endl;
            break;
        }
        if (end == LineEnd::Failed) {
            std::cerr << name << ": " << std::strerror(readError) << "; the rest of the file was not read" << std::endl;
            break;
        }
        const std::optional<KeyAssignment> assignment = parseKeyMappingLine(line);
        if (!assignment) continue;
        if (assignment->inputCode < 0 || assignment->inputCode >= inputCodeCount) {
            skipped.skip(lineNumber, line);
            continue;
        }
        keyMap[assignment->inputCode] = static_cast<std::uint8_t>(assignment->keyValue);
    }
    skipped.reportTheRest();
}
