// ROM images into memory from 0x200: exact copies, the 3584-byte limit of
// the address space, endless and writer-less files, and the ROM path.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cerrno>
#include <cstdio>

#include "TestSupport.h"
#include "app/RomLoader.h"
#include "machine/Fonts.h"

namespace {

// Bytes that are never 0, so a byte that was not copied shows.
std::string romOf(std::size_t size) {
    std::string bytes;
    for (std::size_t i = 0; i < size; ++i) bytes += static_cast<char>(1 + i % 251);
    return bytes;
}

void expectFontsAndZerosBelowTheProgram(const Memory& memory) {
    for (int a = 0; a < 80; ++a) ASSERT_EQ(memory.read(a), smallFont[a]) << a;
    for (int a = 0; a < 160; ++a) ASSERT_EQ(memory.read(0x50 + a), bigFont[a]) << a;
    for (int a = 0xF0; a < 0x200; ++a) ASSERT_EQ(memory.read(a), 0) << a;
}

}  // namespace

TEST(RomLoader, CopiesTheFileFrom0x200AndNothingBehindIt) {
    struct Case {
        const char* name;
        std::size_t size;
        std::size_t loaded;
        bool truncated;
        RomRefusal refusal;
    };
    const Case cases[] = {
        {"empty", 0, 0, false, RomRefusal::empty},
        {"one byte", 1, 1, false, RomRefusal::none},
        {"a small program", 37, 37, false, RomRefusal::none},
        {"exactly up to 0xFFF", 3584, 3584, false, RomRefusal::none},
        {"one byte too long", 3585, 3584, true, RomRefusal::none},
        {"far too long", 10000, 3584, true, RomRefusal::none},
    };
    ScratchDirectory directory;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Machine m;
        const std::string bytes = romOf(c.size);
        const RomLoad result = loadRom(directory.write("rom", bytes), m.memory);
        EXPECT_EQ(result.bytesLoaded, c.loaded);
        EXPECT_EQ(result.truncated, c.truncated);
        EXPECT_EQ(result.refusal, c.refusal);
        EXPECT_EQ(result.systemError, 0);
        for (std::size_t i = 0; i < c.loaded; ++i) {
            ASSERT_EQ(m.memory.read(0x200 + i), static_cast<std::uint8_t>(bytes[i])) << i;
        }
        for (std::uint32_t a = 0x200 + c.loaded; a < 0x1000; ++a) ASSERT_EQ(m.memory.read(a), 0) << a;
        // Memory wraps at 0x1000, so a byte written past 0xFFF would land on the fonts.
        expectFontsAndZerosBelowTheProgram(m.memory);
    }
}

TEST(RomLoader, AnEndlessFileLoadsWhatFitsAndIsCutShort) {
    Machine m;
    for (std::uint32_t a = 0x200; a < 0x1000; ++a) m.memory.write(a, 0xEE);  // shows the zeros arriving
    const RomLoad result = loadRom("/dev/zero", m.memory);
    EXPECT_EQ(result.bytesLoaded, 3584u);
    EXPECT_TRUE(result.truncated);
    EXPECT_EQ(result.refusal, RomRefusal::none);
    for (std::uint32_t a = 0x200; a < 0x1000; ++a) ASSERT_EQ(m.memory.read(a), 0) << a;
    expectFontsAndZerosBelowTheProgram(m.memory);
}

// Done in a child process, so that an open waiting for a writer fails the
// test at a deadline instead of hanging it.
TEST(RomLoader, AFifoWithoutWriterReadsAsAnEmptyRom) {
    ScratchDirectory directory;
    const std::string fifo = directory.file("rom");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    EXPECT_EQ(statusOfChild([&] {
                  Memory memory(0x1000);
                  const RomLoad result = loadRom(fifo, memory);
                  if (result.refusal == RomRefusal::notOpened) return 2;
                  return result.refusal == RomRefusal::empty && result.bytesLoaded == 0 && !result.truncated ? 0 : 3;
              }),
              0)
        << "-1: opening or reading the FIFO blocked, 2: not opened, 3: read something or not refused as empty";
}

// A read error is no end of file: the loader says so, whether the first read
// fails or one after some bytes, and also at the byte behind a full image.
TEST(RomLoader, AReadErrorIsReportedWithItsReason) {
    for (const std::size_t bytesBeforeFailure : {std::size_t{0}, std::size_t{5}, std::size_t{3000}, romCapacityBytes}) {
        SCOPED_TRACE(bytesBeforeFailure);
        std::FILE* rom = fileFailingAfter(romOf(bytesBeforeFailure));
        ASSERT_NE(rom, nullptr);
        Memory memory(0x1000);
        const RomLoad result = copyRom(rom, memory);
        std::fclose(rom);
        EXPECT_EQ(result.refusal, RomRefusal::readFailed);
        EXPECT_EQ(result.systemError, EIO);
        EXPECT_EQ(result.bytesLoaded, bytesBeforeFailure);
        EXPECT_FALSE(result.truncated);
    }
}

TEST(RomLoader, AMissingFileIsNotOpened) {
    ScratchDirectory directory;
    Memory memory(0x1000);
    const RomLoad result = loadRom(directory.file("missing.rom"), memory);
    EXPECT_EQ(result.refusal, RomRefusal::notOpened);
    EXPECT_EQ(result.systemError, ENOENT);  // the reason the driver reports
}

TEST(RomLoader, TheRomPathIsTheFirstArgumentOrTestRom) {
    char program[] = "velmora";
    char first[] = "games/first.ch8";
    char second[] = "second.ch8";
    char* none[] = {program, nullptr};
    char* one[] = {program, first, nullptr};
    char* two[] = {program, first, second, nullptr};
    EXPECT_EQ(romPathFromArguments(1, none), "test.rom");
    EXPECT_EQ(romPathFromArguments(2, one), "games/first.ch8");
    EXPECT_EQ(romPathFromArguments(3, two), "games/first.ch8");
}
