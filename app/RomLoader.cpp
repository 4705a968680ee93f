#include "app/RomLoader.h"

#include <fcntl.h>
#include <unistd.h>

#include "machine/Cpu.h"
#include "machine/Memory.h"

std::string romPathFromArguments(int argc, char** argv) {
    return argc > 1 ? argv[1] : "test.rom";
}

std::FILE* openRom(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return nullptr;
    // Back to blocking reads: a pipe with a writer is read to its end.
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    std::FILE* file = ::fdopen(fd, "r");
    if (file == nullptr) ::close(fd);
    return file;
}

RomLoad copyRom(std::FILE* file, Memory& memory) {
    std::uint32_t loadAddress = programStart;
    std::size_t loaded = 0;
    int byte;
    // The program has one thread: the stream needs no lock per byte.
    while (loaded < romCapacityBytes && (byte = getc_unlocked(file)) != EOF) {
        memory.write(loadAddress++, static_cast<std::uint8_t>(byte));
        ++loaded;
    }
    const bool truncated = loaded == romCapacityBytes && std::fgetc(file) != EOF;
    return RomLoad{loaded, truncated};
}
