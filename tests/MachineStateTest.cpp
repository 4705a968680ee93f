// The machine as it stands after construction, wiring and reset.
#include <gtest/gtest.h>

#include "TestSupport.h"
#include "machine/Fonts.h"

// Builds a machine, resets its processor and checks the state a program starts from: registers,
// timers, call stack, picture and keys first, then memory in address order, with the fonts from
// address 0 and zeros after them.
TEST(MachineState, StartsClearWithFontsBelowTheProgram) {
    Machine m;
    m.cpu.reset();
    EXPECT_EQ(m.cpu.PC.get(), 0x200u);
    EXPECT_EQ(m.cpu.I.get(), 0u);
    for (const ByteRegister& v : m.cpu.V) EXPECT_EQ(v.get(), 0);
    for (const ByteRegister& f : m.cpu.flagRegisters) EXPECT_EQ(f.get(), 0);
    EXPECT_EQ(m.cpu.delayTimer.get(), 0);
    EXPECT_EQ(m.cpu.soundTimer.get(), 0);
    EXPECT_TRUE(m.cpu.callStack.empty());
    EXPECT_EQ(m.cpu.hiRes, 0);
    for (std::uint8_t cell : m.cpu.frameBuffer) ASSERT_EQ(cell, 0);
    for (std::uint8_t entry : m.cpu.keyMap) EXPECT_EQ(entry, NoKey);
    EXPECT_EQ(m.cpu.currentKey, NoKey);

    for (int a = 0; a < 80; ++a) ASSERT_EQ(m.memory.read(a), smallFont[a]) << a;
    for (int a = 0; a < 160; ++a) ASSERT_EQ(m.memory.read(0x50 + a), bigFont[a]) << a;
    // The big A is spelled out because comparing with bigFont cannot catch a wrong table. It
    // follows ten 10-byte digits: 0x50 + 100 = 0x0B4.
    const std::uint8_t bigA[] = {0xF0, 0xF0, 0x90, 0x90, 0xF0, 0xF0, 0x90, 0x90, 0x90, 0x90};
    for (int k = 0; k < 10; ++k) EXPECT_EQ(m.memory.read(0x0B4 + k), bigA[k]);
    for (int a = 0x0F0; a < 0x1000; ++a) ASSERT_EQ(m.memory.read(a), 0) << a;
}
