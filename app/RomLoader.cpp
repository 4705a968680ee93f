#include "app/RomLoader.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "machine/Cpu.h"
#include "machine/Memory.h"

std::string romPathFromArguments(int argc, char** argv) {
    return argc > 1 ? argv[1] : "test.rom";
}

namespace {

// Closes the descriptor of a file that will not be read, keeping the reason in
// errno for the caller.
std::FILE* refuse(int fd, int reason) {
    ::close(fd);
    errno = reason;
    return nullptr;
}

}  // namespace

std::FILE* openRom(const std::string& path) {
    // A terminal named as the ROM must not become the controlling terminal of
    // a program started without one (a launcher's session leader): its hang-up
    // would then stop the program.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) return nullptr;
    // A directory opens, but nothing can be read from it: it is no ROM.
    struct stat status;
    if (::fstat(fd, &status) != 0) return refuse(fd, errno);
    if (S_ISDIR(status.st_mode)) return refuse(fd, EISDIR);
    // Reads stay non-blocking (for a regular file that changes nothing), so a
    // pipe or device that gives nothing cannot hold start-up: copyRom waits
    // for it only a while.
    std::FILE* file = ::fdopen(fd, "r");
    return file != nullptr ? file : refuse(fd, errno);
}

namespace {

// The ROM as it is read, and whether an end of file may still be a FIFO's
// before its first writer: a FIFO with no writer reads as its end, and a
// writer that opens it later makes no sound for poll until it writes or
// closes it again.
struct RomStream {
    std::FILE* file;
    bool writerAwaited;
};

bool isFifo(std::FILE* file) {
    struct stat status;
    const int fd = ::fileno(file);
    return fd >= 0 && ::fstat(fd, &status) == 0 && S_ISFIFO(status.st_mode);
}

// The next byte, or EOF at the end, at a read error (its errno kept in
// readError), or when a pipe or device has given nothing for romQuietLimitMs.
// Only stop signals are caught, so a poll they interrupt ends the wait at
// once and lets the driver stop.
int nextByte(RomStream& rom, int& readError) {
    for (;;) {
        errno = 0;
        const int byte = getc_unlocked(rom.file);  // one thread: no lock per byte
        if (byte != EOF) {
            rom.writerAwaited = false;
            return byte;
        }
        if (!std::ferror(rom.file)) {
            if (!rom.writerAwaited) return EOF;
        } else if (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR) {
            readError = errno != 0 ? errno : EIO;
            return EOF;
        }
        std::clearerr(rom.file);
        pollfd source = {::fileno(rom.file), POLLIN, 0};
        if (::poll(&source, 1, romQuietLimitMs) <= 0) return EOF;
        // Bytes, or a writer that has closed its end: the next end is the end.
        rom.writerAwaited = false;
    }
}

}  // namespace

RomLoad copyRom(std::FILE* file, Memory& memory) {
    RomLoad load{0, false, 0};
    RomStream rom{file, isFifo(file)};
    std::uint32_t loadAddress = programStart;
    int byte;
    while (load.bytesLoaded < romCapacityBytes && (byte = nextByte(rom, load.readError)) != EOF) {
        memory.write(loadAddress++, static_cast<std::uint8_t>(byte));
        ++load.bytesLoaded;
    }
    load.truncated = load.bytesLoaded == romCapacityBytes && nextByte(rom, load.readError) != EOF;
    return load;
}
