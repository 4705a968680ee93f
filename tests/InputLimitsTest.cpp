// What a ROM or key mapping file can cost at start-up is bounded: reading a
// key mapping file stops after its limit, a directory is not taken for a ROM,
// and a pipe that goes quiet ends the ROM.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>

#include "TestSupport.h"
#include "app/RomLoader.h"
#include "input/KeyMappingFile.h"

namespace {

std::uint8_t mappedKey(const std::string& fileBytes, int inputCode) {
    ScratchDirectory directory;
    directory.write("game", fileBytes);
    Cpu cpu;
    cpu.loadKeyMapping(directory.file("game.ch8"));
    return cpu.keyMap[inputCode];
}

}  // namespace

TEST(InputLimits, ReadingStopsAtTheFileLimit) {
    struct Case { const char* name; std::string bytes; int code; std::uint8_t expected; };
    const std::string filler(keyMappingFileLimitBytes - 4, '#');  // a comment line
    const Case cases[] = {
        {"a file of exactly the limit is read whole", filler + "\n1=2", 1, 2},
        {"a line past the limit is not read", filler + "\n1=2\n2=3\n", 2, NoKey},
        {"a line cut at the limit is not applied", "2" + std::string(keyMappingFileLimitBytes, ' ') + "=3\n", 2, NoKey},
        {"an endless last line without LF", "4=6\n" + std::string(keyMappingFileLimitBytes, '7'), 4, 6},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(mappedKey(c.bytes, c.code), c.expected);
    }
}

TEST(InputLimits, ADirectoryIsNoRom) {
    ScratchDirectory directory;
    directory.write("roms.ch8/inside", "x");
    Memory memory(0x1000);
    const RomLoad directoryLoad = loadRom(directory.file("roms.ch8"), memory);
    EXPECT_EQ(directoryLoad.refusal, RomRefusal::notOpened);
    EXPECT_EQ(directoryLoad.systemError, EISDIR);  // the reason the driver reports
    EXPECT_EQ(loadRom(directory.write("real.ch8", "\x12\x00"), memory).refusal, RomRefusal::none);
}

TEST(InputLimits, APipeThatGoesQuietEndsTheRom) {
    ScratchDirectory directory;
    const std::string path = directory.file("pipe.ch8");
    ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0);
    const int writer = ::open(path.c_str(), O_RDWR | O_CLOEXEC);  // stays open, writes no more
    ASSERT_GE(writer, 0);
    ASSERT_EQ(::write(writer, "\x12\x00\x7F", 3), 3);

    Memory memory(0x1000);
    const RomLoad load = loadRom(path, memory);
    ::close(writer);
    EXPECT_EQ(load.bytesLoaded, 3u);
    EXPECT_FALSE(load.truncated);
    EXPECT_EQ(load.refusal, RomRefusal::none) << "a quiet pipe is no read error";
    EXPECT_EQ(memory.read(0x200), 0x12);
    EXPECT_EQ(memory.read(0x202), 0x7F);
    EXPECT_EQ(memory.read(0x203), 0x00);
}
