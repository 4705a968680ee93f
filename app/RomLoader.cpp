#include "app/RomLoader.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "host/CarefulOpen.h"
#include "machine/Cpu.h"
#include "machine/Memory.h"

std::string romPathFromArguments(int argc, char** argv) {
    return argc > 1 ? argv[1] : "test.rom";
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

// The copy, with what the caller knows of the stream.
RomLoad copy(RomStream rom, Memory& memory) {
    RomLoad load;
    int readError = 0;
    std::uint32_t loadAddress = programStart;
    int byte;
    while (load.bytesLoaded < romCapacityBytes && (byte = nextByte(rom, readError)) != EOF) {
        memory.write(loadAddress++, static_cast<std::uint8_t>(byte));
        ++load.bytesLoaded;
    }
    load.truncated = load.bytesLoaded == romCapacityBytes && nextByte(rom, readError) != EOF;
    if (readError != 0) {
        load.refusal = RomRefusal::readFailed;
        load.systemError = readError;
    } else if (load.bytesLoaded == 0) {
        load.refusal = RomRefusal::empty;
    }
    return load;
}

RomLoad notOpened(int reason) {
    RomLoad load;
    load.refusal = RomRefusal::notOpened;
    load.systemError = reason;
    return load;
}

RomLoad refuseOpened(int fd, int reason) {
    ::close(fd);
    return notOpened(reason);
}

}  // namespace

RomLoad loadRom(const std::string& path, Memory& memory) {
    const OpenedName opened = openCarefully(path.c_str(), O_RDONLY);
    if (opened.fd < 0) return notOpened(opened.error);
    // A directory opens, but nothing can be read from it: it is no ROM.
    if (S_ISDIR(opened.status.st_mode)) return refuseOpened(opened.fd, EISDIR);
    // Reads stay non-blocking (for a regular file that changes nothing), so a
    // pipe or device that gives nothing cannot hold start-up: the copy waits
    // for it only a while.
    std::FILE* file = ::fdopen(opened.fd, "r");
    if (file == nullptr) return refuseOpened(opened.fd, errno);
    const RomLoad load = copy({file, S_ISFIFO(opened.status.st_mode)}, memory);
    std::fclose(file);
    return load;
}

RomLoad copyRom(std::FILE* file, Memory& memory) {
    return copy({file, isFifo(file)}, memory);
}
