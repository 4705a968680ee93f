// Start-up as every caller takes it (startMachine): the ROM from a path or
// from an open image, the key map from the ROM path's file or given outright,
// and the seed that makes Cxkk repeat. The program's own messages and order
// are checked on the real binary (tests/program/).
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

#include "TestSupport.h"
#include "app/Startup.h"

TEST(Startup, TheRomPathGivesTheRomAndItsKeyMappingFile) {
    ScratchDirectory directory;
    directory.write("game", "3=12\n");
    StartupParts parts;
    parts.romPath = directory.write("game.ch8", std::string("\x6A\x2A", 2));  // 200: VA = 2A
    Memory memory(memorySizeBytes);
    Cpu cpu;

    testing::internal::CaptureStderr();
    ASSERT_TRUE(startMachine(memory, cpu, parts));
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(cpu.memory, &memory);
    EXPECT_EQ(cpu.PC.get(), 0x200u);
    cpu.step();
    EXPECT_EQ(cpu.V[0xA].get(), 0x2A);
    EXPECT_EQ(cpu.keyMap[3], 12);
    EXPECT_EQ(cpu.keyMap[4], NoKey);
}

TEST(Startup, ARomThatCannotBeOpenedIsABadFile) {
    ScratchDirectory directory;
    StartupParts parts;
    parts.romPath = directory.file("missing.ch8");
    Memory memory(memorySizeBytes);
    Cpu cpu;

    testing::internal::CaptureStderr();
    EXPECT_FALSE(startMachine(memory, cpu, parts));
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "bad file\n" + *parts.romPath + ": No such file or directory\n");
}

// The fuzzer's start-up: bytes as an open image, a key map table, a seed.
TEST(Startup, AnOpenImageAGivenKeyMapAndAFixedSeed) {
    char rom[] = "\xC0\xFF"   // 200: V0 = random byte
                 "\xC1\xFF";  // 202: V1 = random byte
    std::FILE* image = ::fmemopen(rom, 4, "rb");
    ASSERT_NE(image, nullptr);
    StartupParts parts;
    parts.romImage = image;
    parts.keyMap.emplace();
    parts.keyMap->fill(NoKey);
    (*parts.keyMap)[17] = 0x7;
    parts.randomSeed = 99;
    Memory memory(memorySizeBytes);
    Cpu cpu;
    ASSERT_TRUE(startMachine(memory, cpu, parts));
    std::fclose(image);
    cpu.step();
    cpu.step();

    EXPECT_EQ(cpu.keyMap[17], 0x7);
    EXPECT_EQ(cpu.keyMap[0], NoKey);
    std::srand(99);
    const int first = std::rand() % 256;
    const int second = std::rand() % 256;
    EXPECT_EQ(cpu.V[0].get(), first);
    EXPECT_EQ(cpu.V[1].get(), second);
}
