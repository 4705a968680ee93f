// Reset restarts the program: PC, the resolution, the held key and the key
// map go back to their start values; everything the program has built up
// stays where it is.
#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <vector>

#include "TestSupport.h"

TEST(Reset, RestartsTheProgramAndKeepsTheMachinesContents) {
    Machine m;
    m.load({0x00, 0xFF,    // 200: high resolution
            0xA0, 0x00,    // 202: I = 0, the top row of glyph 0 (F0)
            0xD0, 0x01,    // 204: draw it at (V0, V0) = (0, 0)
            0x6A, 0x2A,    // 206: VA = 2A
            0x65, 0x10,    // 208: V5 = 10
            0xF5, 0x15,    // 20A: DT = V5
            0xF5, 0x18,    // 20C: ST = V5
            0xFA, 0x75,    // 20E: flag registers = V0..V7
            0xA3, 0x00,    // 210: I = 300
            0xF5, 0x55,    // 212: memory 300..305 = V0..V5
            0x24, 0x00});  // 214: call 400
    m.memory.write(0x400, 0x6B);  // 400: VB = 01
    m.memory.write(0x401, 0x01);
    m.run(12);
    m.cpu.keyMap[3] = 0x0C;
    m.cpu.setKey(3);

    // The run must have touched every field that reset is to keep.
    ASSERT_EQ(m.cpu.PC.get(), 0x402u);
    ASSERT_EQ(m.cpu.hiRes, 1);
    ASSERT_EQ(m.cpu.currentKey, 0x0C);
    ASSERT_EQ(m.cpu.callStack.size(), 1u);
    ASSERT_NE(m.cpu.delayTimer.get(), 0);
    ASSERT_EQ(m.cpu.flagRegisters[5].get(), 0x10);
    ASSERT_EQ(m.memory.read(0x305), 0x10);
    ASSERT_EQ(picture(m.cpu, 0, 0, 5, 1), lines({"####."}));

    const Cpu before = m.cpu;
    std::vector<std::uint8_t> memoryBefore;
    for (std::uint32_t a = 0; a < 0x1000; ++a) memoryBefore.push_back(m.memory.read(a));

    m.cpu.reset();

    EXPECT_EQ(m.cpu.PC.get(), 0x200u);
    EXPECT_EQ(m.cpu.hiRes, 0);
    EXPECT_EQ(m.cpu.currentKey, NoKey);
    for (std::uint8_t entry : m.cpu.keyMap) EXPECT_EQ(entry, NoKey);

    for (int r = 0; r < 16; ++r) EXPECT_EQ(m.cpu.V[r].get(), before.V[r].get()) << "V" << r;
    for (int r = 0; r < 8; ++r) EXPECT_EQ(m.cpu.flagRegisters[r].get(), before.flagRegisters[r].get()) << r;
    EXPECT_EQ(m.cpu.delayTimer.get(), before.delayTimer.get());
    EXPECT_EQ(m.cpu.soundTimer.get(), before.soundTimer.get());
    EXPECT_EQ(m.cpu.I.get(), 0x300u);
    EXPECT_EQ(m.cpu.callStack, before.callStack);
    EXPECT_EQ(m.cpu.memory, &m.memory);
    EXPECT_TRUE(std::equal(std::begin(m.cpu.frameBuffer), std::end(m.cpu.frameBuffer), std::begin(before.frameBuffer)));
    for (std::uint32_t a = 0; a < 0x1000; ++a) ASSERT_EQ(m.memory.read(a), memoryBefore[a]) << a;
}
