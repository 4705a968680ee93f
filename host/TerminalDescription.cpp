#include "host/TerminalDescription.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>

namespace {

// The directories ncurses is built with on Debian and most other systems
// (/usr/lib/terminfo is /lib/terminfo on a merged /usr). Naming a directory the
// system's ncurses does not search costs nothing worse than the start that
// ncurses ends; missing one would refuse a terminal that works.
constexpr const char* systemDirectories[] = {"/etc/terminfo", "/lib/terminfo", "/usr/share/terminfo", "/usr/lib/terminfo"};
constexpr const char* systemDirectory = "/usr/share/terminfo";  // what an empty TERMINFO_DIRS entry stands for

void addUnlessEmpty(std::vector<std::string>& directories, const char* value) {
    if (value != nullptr && *value != '\0') directories.push_back(value);
}

// The first two bytes of a compiled entry, little-endian: 0432 (octal) for
// the legacy format, 01036 for the format with 32-bit numbers.
bool startsLikeAnEntry(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) return false;
    struct stat status;
    unsigned char magic[2] = {0, 0};
    const bool read = ::fstat(fd, &status) == 0 && S_ISREG(status.st_mode) && ::read(fd, magic, 2) == 2;
    ::close(fd);
    const unsigned number = magic[0] | magic[1] << 8;
    return read && (number == 0432 || number == 01036);
}

}  // namespace

std::vector<std::string> terminfoDirectories(const TerminfoVariables& variables) {
    std::vector<std::string> directories;
    addUnlessEmpty(directories, variables.terminfo);
    if (variables.home != nullptr && *variables.home != '\0') directories.push_back(std::string(variables.home) + "/.terminfo");
    if (variables.terminfoDirs != nullptr) {
        const std::string list = variables.terminfoDirs;
        for (std::size_t start = 0;;) {
            const std::size_t end = list.find(':', start);
            const std::string directory = list.substr(start, end == std::string::npos ? std::string::npos : end - start);
            directories.push_back(directory.empty() ? systemDirectory : directory);
            if (end == std::string::npos) break;
            start = end + 1;
        }
    }
    for (const char* directory : systemDirectories) directories.push_back(directory);
    return directories;
}

bool hasTerminalDescription(const std::string& terminalType) {
    if (terminalType.empty() || terminalType == "." || terminalType == ".." ||
        terminalType.find('/') != std::string::npos) {
        return false;
    }
    const TerminfoVariables variables = {std::getenv("TERMINFO"), std::getenv("HOME"), std::getenv("TERMINFO_DIRS")};
    const std::string entry = "/" + terminalType.substr(0, 1) + "/" + terminalType;
    for (const std::string& directory : terminfoDirectories(variables)) {
        if (startsLikeAnEntry(directory + entry)) return true;
    }
    return false;
}
