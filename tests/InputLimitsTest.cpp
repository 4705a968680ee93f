// What a ROM or key mapping file can cost at start-up is bounded: an overlong
// mapping line is skipped, reading stops after the file limit, and a
// directory is not taken for a ROM.
#include <gtest/gtest.h>

#include <cstdio>

#include "TestSupport.h"
#include "app/RomLoader.h"
#include "input/KeyMappingFile.h"

namespace {

std::uint8_t mappedKey(const std::string& fileBytes, int inputCode) {
    ScratchFolder folder;
    folder.write("game", fileBytes);
    Cpu cpu;
    cpu.loadKeyMapping(folder.file("game.ch8"));
    return cpu.keyMap[inputCode];
}

}  // namespace

TEST(InputLimits, OverlongMappingLinesAreSkippedAndReadingGoesOn) {
    struct Case { const char* name; std::string bytes; int code; std::uint8_t expected; };
    const std::string longest(keyMappingLineLimit - 3, ' ');  // "3=5" plus blanks: exactly the limit
    const Case cases[] = {
        {"line at the limit applies", "3=5" + longest + "\n", 3, 5},
        {"one character more is skipped", "3=5" + longest + " \n", 3, NoKey},
        {"the line after a 1 MiB line applies", std::string(1 << 20, '7') + "\n4=6\n", 4, 6},
        {"a 1 MiB last line without LF", "4=6\n" + std::string(1 << 20, '#'), 4, 6},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(mappedKey(c.bytes, c.code), c.expected);
    }
}

TEST(InputLimits, ReadingStopsAtTheFileLimit) {
    const std::string filler(keyMappingFileLimitBytes - 4, '#');  // one comment line
    EXPECT_EQ(mappedKey(filler + "\n1=2", 1), 2) << "ends exactly at the limit";
    EXPECT_EQ(mappedKey(filler + "\n1=2\n2=3\n", 2), NoKey) << "past the limit";
}

TEST(InputLimits, ADirectoryIsNoRom) {
    ScratchFolder folder;
    folder.write("roms.ch8/inside", "x");
    EXPECT_EQ(openRom(folder.file("roms.ch8")), nullptr);
    std::FILE* rom = openRom(folder.write("real.ch8", "\x12\x00"));
    ASSERT_NE(rom, nullptr);
    std::fclose(rom);
}
