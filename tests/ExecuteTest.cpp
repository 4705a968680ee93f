// Instruction execution: tiny programs at 0x200, a few steps, and only the
// state that the instruction under test should (or should not) change.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <stack>
#include <string>
#include <vector>

#include "TestSupport.h"

namespace {

using Program = std::vector<std::uint8_t>;

// The call stack from its top down.
std::vector<std::uint32_t> stackFromTop(const Cpu& cpu) {
    auto copy = cpu.callStack;
    std::vector<std::uint32_t> entries;
    for (; !copy.empty(); copy.pop()) entries.push_back(copy.top());
    return entries;
}

std::string runCapturingStderr(Machine& m, int steps) {
    testing::internal::CaptureStderr();
    m.run(steps);
    return testing::internal::GetCapturedStderr();
}

// Executes the whole program, one step per two bytes.
int stepsFor(const Program& program) {
    return static_cast<int>(program.size() / 2);
}

}  // namespace

// ---------------------------------------------------------------------------
// Group 8 and 7xkk: results, VF, and the order in which the two are written.

TEST(Execute, ArithmeticAndFlag) {
    struct Case {
        const char* name;
        Program program;  // run to its end
        int x;
        int vx;           // expected Vx (equals vf when x is F)
        int vf;
    };
    const Case cases[] = {
        {"8xy4 sum 255 has no carry", {0x61, 0xF0,    // V1 = F0
                                       0x62, 0x0F,    // V2 = 0F
                                       0x81, 0x24},   // V1 += V2
         1, 0xFF, 0},
        {"8xy4 sum 256 carries and wraps", {0x61, 0xF0, 0x62, 0x10,  // V1 = F0, V2 = 10
                                            0x81, 0x24},             // V1 += V2
         1, 0x00, 1},
        {"8Fy4 leaves the sum in VF, not the carry", {0x6F, 0x80, 0x61, 0x90,  // VF = 80, V1 = 90
                                                      0x8F, 0x14},             // VF += V1
         0xF, 0x10, 0x10},
        {"8xF4 adds the old VF", {0x6F, 0x05, 0x61, 0x03,  // VF = 5, V1 = 3
                                  0x81, 0xF4},             // V1 += VF
         1, 0x08, 0},
        {"8xy5 equal operands: no borrow", {0x61, 0x42, 0x62, 0x42,  // V1 = V2 = 42
                                            0x81, 0x25},             // V1 -= V2
         1, 0x00, 1},
        {"8xy5 borrow wraps", {0x61, 0x05, 0x62, 0x06,  // V1 = 5, V2 = 6
                               0x81, 0x25},             // V1 -= V2
         1, 0xFF, 0},
        {"8Fy5 leaves the difference in VF", {0x6F, 0x0A, 0x61, 0x03,  // VF = 0A, V1 = 3
                                              0x8F, 0x15},             // VF -= V1
         0xF, 0x07, 0x07},
        {"8xF5 subtracts the old VF", {0x6F, 0x10, 0x61, 0x05,  // VF = 10, V1 = 5
                                       0x81, 0xF5},             // V1 -= VF
         1, 0xF5, 0},
        {"8xy7 equal operands: no borrow", {0x61, 0x42, 0x62, 0x42,  // V1 = V2 = 42
                                            0x81, 0x27},             // V1 = V2 - V1
         1, 0x00, 1},
        {"8xy7 no borrow", {0x61, 0x05, 0x62, 0x06,  // V1 = 5, V2 = 6
                            0x81, 0x27},             // V1 = V2 - V1
         1, 0x01, 1},
        {"8xy7 borrow wraps", {0x61, 0x06, 0x62, 0x05,  // V1 = 6, V2 = 5
                               0x81, 0x27},             // V1 = V2 - V1
         1, 0xFF, 0},
        {"8Fy7 leaves the difference in VF", {0x6F, 0x03, 0x61, 0x0A,  // VF = 3, V1 = 0A
                                              0x8F, 0x17},             // VF = V1 - VF
         0xF, 0x07, 0x07},
        {"8xF7 uses the old VF", {0x6F, 0x10, 0x61, 0x05,  // VF = 10, V1 = 5
                                  0x81, 0xF7},             // V1 = VF - V1
         1, 0x0B, 1},
        {"8xy6 of 1 shifts the bit into VF", {0x61, 0x01, 0x62, 0xFF,  // V1 = 1, V2 = FF (unused)
                                              0x81, 0x26},             // V1 >>= 1
         1, 0x00, 1},
        {"8xy6 is logical", {0x61, 0x80,   // V1 = 80
                             0x81, 0x26},  // V1 >>= 1
         1, 0x40, 0},
        {"8Fy6 of FF leaves VF 0", {0x6F, 0xFF, 0x61, 0xFF,  // VF = FF, V1 = FF
                                    0x8F, 0x16},             // VF >>= 1
         0xF, 0x00, 0x00},
        {"8Fy6 of FE leaves VF 0", {0x6F, 0xFE,   // VF = FE
                                    0x8F, 0x16},  // VF >>= 1
         0xF, 0x00, 0x00},
        {"8xyE of 80 empties and sets VF", {0x61, 0x80,   // V1 = 80
                                            0x81, 0x2E},  // V1 <<= 1
         1, 0x00, 1},
        {"8xyE of 7F has no flag", {0x61, 0x7F, 0x62, 0xFF,  // V1 = 7F, V2 = FF (unused)
                                    0x81, 0x2E},             // V1 <<= 1
         1, 0xFE, 0},
        {"8FyE of 80 shifts the flag it set", {0x6F, 0x80,   // VF = 80
                                               0x8F, 0x1E},  // VF <<= 1
         0xF, 0x02, 0x02},
        {"8FyE of 7F leaves VF 0", {0x6F, 0x7F,   // VF = 7F
                                    0x8F, 0x1E},  // VF <<= 1
         0xF, 0x00, 0x00},
        {"7Fkk wraps VF without a carry", {0x6F, 0xF0,   // VF = F0
                                           0x7F, 0x20},  // VF += 20
         0xF, 0x10, 0x10},
        {"7xkk wraps and leaves VF alone", {0x6F, 0x05, 0x61, 0xFF,  // VF = 5, V1 = FF
                                            0x71, 0x01},             // V1 += 1
         1, 0x00, 0x05},
        {"8xy0 copies", {0x6F, 0x07, 0x62, 0x3C,  // VF = 7, V2 = 3C
                         0x81, 0x20},             // V1 = V2
         1, 0x3C, 0x07},
        {"8xy1 leaves VF alone", {0x6F, 0x07, 0x61, 0x0C, 0x62, 0x0A,  // VF = 7, V1 = 0C, V2 = 0A
                                  0x81, 0x21},                         // V1 |= V2
         1, 0x0E, 0x07},
        {"8xy2 leaves VF alone", {0x6F, 0x07, 0x61, 0x0C, 0x62, 0x0A,  // VF = 7, V1 = 0C, V2 = 0A
                                  0x81, 0x22},                         // V1 &= V2
         1, 0x08, 0x07},
        {"8xy3 leaves VF alone", {0x6F, 0x07, 0x61, 0x0C, 0x62, 0x0A,  // VF = 7, V1 = 0C, V2 = 0A
                                  0x81, 0x23},                         // V1 ^= V2
         1, 0x06, 0x07},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Machine m;
        m.load(c.program);
        m.run(stepsFor(c.program));
        EXPECT_EQ(m.cpu.V[c.x].get(), c.vx);
        EXPECT_EQ(m.cpu.V[15].get(), c.vf);
        EXPECT_EQ(m.cpu.PC.get(), programStart + c.program.size());
    }
}

// ---------------------------------------------------------------------------
// Skips: the last instruction of each program decides whether the next one is
// passed over.

TEST(Execute, Skips) {
    struct Case {
        const char* name;
        Program program;
        std::uint8_t currentKey;
        bool skips;
    };
    const Case cases[] = {
        {"3xkk equal", {0x61, 0x42, 0x31, 0x42}, NoKey, true},       // V1 = 42; skip if V1 == 42
        {"3xkk unequal", {0x61, 0x42, 0x31, 0x43}, NoKey, false},    // V1 = 42; skip if V1 == 43
        {"4xkk unequal", {0x61, 0x42, 0x41, 0x43}, NoKey, true},     // V1 = 42; skip if V1 != 43
        {"4xkk equal", {0x61, 0x42, 0x41, 0x42}, NoKey, false},      // V1 = 42; skip if V1 != 42
        {"5xy0 equal", {0x61, 0x07, 0x62, 0x07, 0x51, 0x20}, NoKey, true},     // V1 = V2 = 7
        {"5xy0 unequal", {0x61, 0x07, 0x62, 0x08, 0x51, 0x20}, NoKey, false},  // V1 = 7, V2 = 8
        {"5xy1 acts as 5xy0", {0x61, 0x07, 0x62, 0x07, 0x51, 0x21}, NoKey, true},
        {"5xyF unequal", {0x61, 0x07, 0x62, 0x08, 0x51, 0x2F}, NoKey, false},
        {"9xy0 unequal", {0x61, 0x07, 0x62, 0x08, 0x91, 0x20}, NoKey, true},
        {"9xy0 equal", {0x61, 0x07, 0x62, 0x07, 0x91, 0x20}, NoKey, false},
        {"9xyF acts as 9xy0", {0x61, 0x07, 0x62, 0x08, 0x91, 0x2F}, NoKey, true},
        {"9xyF equal", {0x61, 0x07, 0x62, 0x07, 0x91, 0x2F}, NoKey, false},
        {"Ex9E held key matches", {0x61, 0x05, 0xE1, 0x9E}, 0x05, true},       // V1 = 5; skip if key V1
        {"Ex9E other key held", {0x61, 0x05, 0xE1, 0x9E}, 0x06, false},
        {"Ex9E no key, Vx FF", {0x61, 0xFF, 0xE1, 0x9E}, NoKey, true},
        {"Ex9E no key, Vx 0", {0xE1, 0x9E}, NoKey, false},                     // V1 = 0
        {"ExA1 no key, Vx 0", {0xE1, 0xA1}, NoKey, true},                      // skip if not key V1
        {"ExA1 no key, Vx 5", {0x61, 0x05, 0xE1, 0xA1}, NoKey, true},
        {"ExA1 no key, Vx FF", {0x61, 0xFF, 0xE1, 0xA1}, NoKey, false},
        {"ExA1 held key matches", {0x61, 0x05, 0xE1, 0xA1}, 0x05, false},
        {"ExA1 other key held", {0x61, 0x05, 0xE1, 0xA1}, 0x06, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Machine m;
        m.load(c.program);
        m.cpu.currentKey = c.currentKey;
        m.run(stepsFor(c.program));
        EXPECT_EQ(m.cpu.PC.get(), programStart + c.program.size() + (c.skips ? 2 : 0));
    }
}

// ---------------------------------------------------------------------------
// Jumps, calls and returns. The stack keeps the address of each call itself.

TEST(Execute, JumpsAndCalls) {
    struct Case {
        const char* name;
        Program program;
        int steps;
        std::uint32_t pc;
        std::vector<std::uint32_t> stack;  // from the top down
    };
    const Case cases[] = {
        {"1nnn jumps", {0x13, 0x00}, 1, 0x300, {}},             // jump 300
        {"1000 continues at 0", {0x10, 0x00}, 1, 0x000, {}},    // jump 000
        {"2nnn pushes its own address", {0x60, 0x00,            // 200: V0 = 0
                                         0x23, 0x00},           // 202: call 300
         2, 0x300, {0x202}},
        {"00EE continues after the call", {0x22, 0x04,          // 200: call 204
                                           0x00, 0x00,          // 202: (return lands here)
                                           0x00, 0xEE},         // 204: return
         2, 0x202, {}},
        {"nested calls unwind one at a time", {0x22, 0x04,      // 200: call 204
                                               0x00, 0x00,      // 202:
                                               0x22, 0x08,      // 204: call 208
                                               0x00, 0x00,      // 206:
                                               0x00, 0xEE},     // 208: return
         3, 0x206, {0x200}},
        {"2nnn to its own address", {0x22, 0x00}, 3, 0x200, {0x200, 0x200, 0x200}},  // 200: call 200
        {"Bnnn adds V0", {0x60, 0x04,                           // V0 = 4
                          0xB3, 0x00},                          // jump 300 + V0
         2, 0x304, {}},
        {"Bnnn passes 0xFFF unreduced", {0x60, 0xFF,            // V0 = FF
                                         0xBF, 0xFF},           // jump FFF + V0
         2, 0x10FE, {}},
        {"00FD holds PC", {0x00, 0xFD}, 5, 0x200, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Machine m;
        m.load(c.program);
        m.run(c.steps);
        EXPECT_EQ(m.cpu.PC.get(), c.pc);
        EXPECT_EQ(stackFromTop(m.cpu), c.stack);
    }
}

TEST(Execute, FetchPastTheLastAddressWrapsThroughMemory) {
    Machine m;
    m.memory.write(0xFFF, 0x61);  // FFF: V1 = 2A, its low byte at address 0
    m.memory.write(0x000, 0x2A);
    m.cpu.PC.set(0xFFF);
    m.run(1);
    EXPECT_EQ(m.cpu.V[1].get(), 0x2A);
    EXPECT_EQ(m.cpu.PC.get(), 0x1001u);
}

TEST(Execute, HoldOn00FDWhileTimersRunDown) {
    Machine m;
    m.load({0x60, 0x0A,    // 200: V0 = 0A
            0xF0, 0x15,    // 202: DT = V0
            0xF0, 0x18,    // 204: ST = V0
            0x00, 0xFD});  // 206: hold here
    m.run(4);
    EXPECT_EQ(m.cpu.PC.get(), 0x206u);
    EXPECT_EQ(m.cpu.delayTimer.get(), 7);  // lowered by 202, 204 and 206
    EXPECT_EQ(m.cpu.soundTimer.get(), 8);
    m.run(20);
    EXPECT_EQ(m.cpu.PC.get(), 0x206u);
    EXPECT_EQ(m.cpu.delayTimer.get(), 0);  // stops at 0, never wraps
    EXPECT_EQ(m.cpu.soundTimer.get(), 0);
}

// ---------------------------------------------------------------------------
// Timers count executed instructions, lowered at the end of each one.

TEST(Execute, Timers) {
    struct Case {
        const char* name;
        Program program;
        int reg;
        int value;  // expected V[reg]
        int dt;
        int st;
    };
    const Case cases[] = {
        {"Fx15 then Fx07 reads 4", {0x60, 0x05,    // V0 = 5
                                    0xF0, 0x15,    // DT = V0, lowered to 4 at once
                                    0xF1, 0x07},   // V1 = DT, then DT drops to 3
         1, 4, 3, 0},
        {"Fx18 is lowered at once", {0x60, 0x05,   // V0 = 5
                                     0xF0, 0x18},  // ST = V0
         0, 5, 0, 4},
        {"Fx15 of 1 has run out by Fx07", {0x60, 0x01,    // V0 = 1
                                           0xF0, 0x15,    // DT = V0
                                           0xF1, 0x07},   // V1 = DT
         1, 0, 0, 0},
        {"Fx15 of 0 stays 0", {0xF0, 0x15,    // DT = V0 = 0
                               0x00, 0xE0},   // any instruction
         0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Machine m;
        m.load(c.program);
        m.run(stepsFor(c.program));
        EXPECT_EQ(m.cpu.V[c.reg].get(), c.value);
        EXPECT_EQ(m.cpu.delayTimer.get(), c.dt);
        EXPECT_EQ(m.cpu.soundTimer.get(), c.st);
    }
}

// ---------------------------------------------------------------------------
// I, memory transfers and decimal digits.

TEST(Execute, IndexAndMemoryTransfers) {
    struct Case {
        const char* name;
        Program program;
        int dataBytes;                    // bytes at the program's end that are not run
        std::uint32_t i;                  // expected I
        std::uint32_t address;            // where the expected bytes start
        std::vector<std::uint8_t> bytes;  // expected memory from address on
        std::vector<std::uint8_t> v;      // expected V0, V1, ... (as many as given)
    };
    const Case cases[] = {
        {"Fx33 of 255", {0x65, 0xFF,    // V5 = FF
                         0xA3, 0x00,    // I = 300
                         0xF5, 0x33},   // digits of V5 at I
         0, 0x300, 0x300, {2, 5, 5}, {}},
        {"Fx33 of 7", {0x60, 0x07, 0xA3, 0x00, 0xF0, 0x33}, 0, 0x300, 0x300, {0, 0, 7}, {}},
        {"Fx33 of 128", {0x60, 0x80, 0xA3, 0x00, 0xF0, 0x33}, 0, 0x300, 0x300, {1, 2, 8}, {}},
        {"Fx33 at FFF wraps to 0", {0x60, 0xFF,   // V0 = FF
                                    0xAF, 0xFF,   // I = FFF
                                    0xF0, 0x33},  // digits at FFF, 000, 001
         0, 0xFFF, 0xFFF, {2, 5, 5}, {}},
        {"Fx55 x=0 stores V0 alone", {0x60, 0x11, 0x61, 0x22,  // V0 = 11, V1 = 22
                                      0xA3, 0x00,              // I = 300
                                      0xF0, 0x55},             // store V0
         0, 0x300, 0x300, {0x11, 0x00}, {}},
        {"Fx55 x=2 stores V0-V2", {0x60, 0x11, 0x61, 0x22, 0x62, 0x33, 0x63, 0x44,
                                   0xA3, 0x00,    // I = 300
                                   0xF2, 0x55},   // store V0-V2
         0, 0x300, 0x300, {0x11, 0x22, 0x33, 0x00}, {}},
        {"Fx55 near FFF wraps to 0", {0x60, 0x01, 0x61, 0x02, 0x62, 0x03,  // V0-V2 = 1, 2, 3
                                      0xAF, 0xFE,                          // I = FFE
                                      0xF2, 0x55},                         // FFE, FFF, 000
         0, 0xFFE, 0xFFE, {1, 2, 3}, {}},
        {"Fx65 x=0 loads V0 alone", {0x61, 0x99,    // 200: V1 = 99
                                     0xA2, 0x06,    // 202: I = 206
                                     0xF0, 0x65,    // 204: load V0
                                     0xAB, 0xCD},   // 206: data
         2, 0x206, 0x206, {}, {0xAB, 0x99}},
        {"Fx65 x=F loads VF last", {0xA2, 0x04,     // 200: I = 204
                                    0xFF, 0x65,     // 202: load V0-VF
                                    0x10, 0x11, 0x12, 0x13, 0x14, 0x15, 0x16, 0x17,   // 204: data
                                    0x18, 0x19, 0x1A, 0x1B, 0x1C, 0x1D, 0x1E, 0x1F},
         16, 0x204, 0x204, {}, {0x10, 0x11, 0x12, 0x13, 0x14, 0x15, 0x16, 0x17,
                                 0x18, 0x19, 0x1A, 0x1B, 0x1C, 0x1D, 0x1E, 0x1F}},
        {"Fx1E grows I past FFF, VF untouched", {0x6F, 0x07,    // VF = 7
                                                 0x60, 0x02,    // V0 = 2
                                                 0xAF, 0xFF,    // I = FFF
                                                 0xF0, 0x1E},   // I += V0
         0, 0x1001, 0, {}, {0x02, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
                            0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x07}},
        {"Fx65 past FFF reads from the bottom", {0x60, 0x02,    // V0 = 2
                                                 0xAF, 0xFF,    // I = FFF
                                                 0xF0, 0x1E,    // I = 1001
                                                 0xF0, 0x65},   // V0 = byte 001 (small font)
         0, 0x1001, 0, {}, {0x90}},
        {"Fx29 of 10 is not cut to a digit", {0x60, 0x10, 0xF0, 0x29}, 0, 80, 0, {}, {}},
        {"Fx29 of A", {0x60, 0x0A, 0xF0, 0x29}, 0, 50, 0, {}, {}},
        {"Fx30 of 0", {0xF0, 0x30}, 0, 80, 0, {}, {}},
        {"Fx30 of F", {0x60, 0x0F, 0xF0, 0x30}, 0, 0xE6, 0, {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Machine m;
        m.load(c.program);
        m.run(static_cast<int>(c.program.size() - c.dataBytes) / 2);
        EXPECT_EQ(m.cpu.I.get(), c.i);
        for (std::size_t k = 0; k < c.bytes.size(); ++k) {
            EXPECT_EQ(m.memory.read(c.address + k), c.bytes[k]) << "offset " << k;
        }
        for (std::size_t k = 0; k < c.v.size(); ++k) EXPECT_EQ(m.cpu.V[k].get(), c.v[k]) << "V" << k;
    }
}

TEST(Execute, WrappedStoresLandAtTheBottomOfMemory) {
    Machine m;
    m.load({0x60, 0xFF,    // V0 = FF
            0xAF, 0xFF,    // I = FFF
            0xF0, 0x33});  // digits at FFF, 000, 001
    m.run(3);
    EXPECT_EQ(m.memory.read(0x000), 5);
    EXPECT_EQ(m.memory.read(0x001), 5);
    EXPECT_EQ(m.memory.read(0x002), 0x90);  // the small font's third byte is untouched
}

// ---------------------------------------------------------------------------
// The eight flag registers. A larger x transfers all eight and no more.

TEST(Execute, FlagRegisters) {
    struct Case {
        const char* name;
        Program program;
        std::vector<std::uint8_t> flags;  // expected flag registers 0-7
        std::vector<std::uint8_t> v;      // expected V0-VF
    };
    // V0-VF = 1..16
    const Program setAll = {0x60, 0x01, 0x61, 0x02, 0x62, 0x03, 0x63, 0x04, 0x64, 0x05, 0x65, 0x06,
                            0x66, 0x07, 0x67, 0x08, 0x68, 0x09, 0x69, 0x0A, 0x6A, 0x0B, 0x6B, 0x0C,
                            0x6C, 0x0D, 0x6D, 0x0E, 0x6E, 0x0F, 0x6F, 0x10};
    auto after = [&setAll](Program tail) {
        Program p = setAll;
        p.insert(p.end(), tail.begin(), tail.end());
        return p;
    };
    const Case cases[] = {
        {"F275 saves V0-V2", after({0xF2, 0x75}),
         {1, 2, 3, 0, 0, 0, 0, 0}, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16}},
        {"F075 saves V0 alone", after({0xF0, 0x75}),
         {1, 0, 0, 0, 0, 0, 0, 0}, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16}},
        {"FF75 saves eight", after({0xFF, 0x75}),
         {1, 2, 3, 4, 5, 6, 7, 8}, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16}},
        {"F185 restores V0-V1", after({0xF7, 0x75,     // save V0-V7
                                       0x60, 0x00,     // V0 = 0
                                       0x61, 0x00,     // V1 = 0
                                       0x62, 0x00,     // V2 = 0
                                       0xF1, 0x85}),   // restore V0-V1
         {1, 2, 3, 4, 5, 6, 7, 8}, {1, 2, 0, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16}},
        {"FF85 restores eight, V8-VF keep theirs", after({0xF7, 0x75,     // save V0-V7
                                                          0x60, 0x00,     // V0 = 0
                                                          0x67, 0x00,     // V7 = 0
                                                          0x68, 0x55,     // V8 = 55
                                                          0xFF, 0x85}),   // restore
         {1, 2, 3, 4, 5, 6, 7, 8}, {1, 2, 3, 4, 5, 6, 7, 8, 0x55, 10, 11, 12, 13, 14, 15, 16}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Machine m;
        m.load(c.program);
        m.run(stepsFor(c.program));
        for (int k = 0; k < 8; ++k) EXPECT_EQ(m.cpu.flagRegisters[k].get(), c.flags[k]) << "flag " << k;
        for (int k = 0; k < 16; ++k) EXPECT_EQ(m.cpu.V[k].get(), c.v[k]) << "V" << k;
    }
}

// ---------------------------------------------------------------------------
// Group 0 is matched on the whole opcode; what is left with bits 7 and 6 set
// scrolls down by its low nibble, so 01E0 and 01EE neither clear nor return.

TEST(Execute, DecodingOfGroup0) {
    struct Case {
        const char* name;
        std::uint8_t high, low;
        int litRow;              // row of the marked cell afterwards, -1 when gone
        std::int32_t hiRes;
        const char* diagnostic;  // expected standard error
    };
    const Case cases[] = {
        {"00E0 clears", 0x00, 0xE0, -1, 0, ""},
        {"01E0 scrolls by 0", 0x01, 0xE0, 0, 0, ""},
        {"01EE scrolls by 14", 0x01, 0xEE, 14, 0, ""},
        {"00C3 scrolls by 3", 0x00, 0xC3, 3, 0, ""},
        {"00EF scrolls by 15", 0x00, 0xEF, 15, 0, ""},
        {"01FD scrolls, it does not hold", 0x01, 0xFD, 13, 0, ""},
        {"0FFF scrolls, it is not high resolution", 0x0F, 0xFF, 15, 0, ""},
        {"00FF is high resolution", 0x00, 0xFF, 0, 1, ""},
        {"00BF is unknown", 0x00, 0xBF, 0, 0, "Opcode bf is unknown or not emulated\n"},
        {"0000 is unknown", 0x00, 0x00, 0, 0, "Opcode 0 is unknown or not emulated\n"},
        {"0123 is unknown", 0x01, 0x23, 0, 0, "Opcode 123 is unknown or not emulated\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Machine m;
        m.load({c.high, c.low});
        m.cpu.frameBuffer[5] = 1;  // the cell in column 5 of row 0
        m.cpu.callStack.push(0x300);
        EXPECT_EQ(runCapturingStderr(m, 1), c.diagnostic);
        EXPECT_EQ(m.cpu.PC.get(), 0x202u);
        EXPECT_EQ(stackFromTop(m.cpu), std::vector<std::uint32_t>{0x300});
        EXPECT_EQ(m.cpu.hiRes, c.hiRes);
        for (int row = 0; row < frameHeight; ++row) {
            EXPECT_EQ(m.cpu.frameBuffer[row * frameWidth + 5], row == c.litRow ? 1 : 0) << "row " << row;
        }
    }
}

// ---------------------------------------------------------------------------
// Unknown and unimplemented instructions write one line, change no register,
// and the step closes as usual.

TEST(Execute, Diagnostics) {
    struct Case {
        const char* name;
        std::uint8_t high, low;
        const char* line;
    };
    const Case cases[] = {
        {"unknown group 0", 0x01, 0x23, "Opcode 123 is unknown or not emulated\n"},
        {"unknown group 0 without leading zeros", 0x00, 0xB5, "Opcode b5 is unknown or not emulated\n"},
        {"8xy8", 0x8A, 0xB8, "Unkonwn Opcode 8ab8\n"},
        {"8xyD", 0x81, 0x2D, "Unkonwn Opcode 812d\n"},
        {"8xyF", 0x8F, 0xFF, "Unkonwn Opcode 8fff\n"},
        {"E107", 0xE1, 0x07, "Unkonwn Opcode e107\n"},
        {"F1FF", 0xF1, 0xFF, "Unkonwn Opcode f1ff\n"},
        {"F30A does not wait", 0xF3, 0x0A, "f30a not yet implemented - wait for keypress\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Machine m;
        m.load({0x63, 0x42,        // 200: V3 = 42
                0x6F, 0x09,        // 202: VF = 9
                0xF3, 0x15,        // 204: DT = V3
                0xA3, 0x21,        // 206: I = 321
                c.high, c.low,     // 208: the instruction under test
                0x6B, 0x01});      // 20A: VB = 1
        m.run(4);
        const Cpu before = m.cpu;
        EXPECT_EQ(runCapturingStderr(m, 1), c.line);
        for (int k = 0; k < 16; ++k) EXPECT_EQ(m.cpu.V[k].get(), before.V[k].get()) << "V" << k;
        EXPECT_EQ(m.cpu.I.get(), 0x321u);
        EXPECT_EQ(m.cpu.delayTimer.get(), before.delayTimer.get() - 1);
        EXPECT_EQ(m.cpu.PC.get(), 0x20Au);
        m.run(1);
        EXPECT_EQ(m.cpu.V[0xB].get(), 1);
    }
}

// ---------------------------------------------------------------------------
// What the machine does where a program leaves the data model.

TEST(Execute, ReturnWithAnEmptyStackIsReportedAndSkipped) {
    Machine m;
    m.load({0x00, 0xEE,    // 200: return, with nothing to return to
            0x61, 0x07});  // 202: V1 = 7
    EXPECT_EQ(runCapturingStderr(m, 1), "Return at 200 with an empty call stack ignored\n");
    EXPECT_EQ(m.cpu.PC.get(), 0x202u);
    EXPECT_TRUE(m.cpu.callStack.empty());
    m.run(1);
    EXPECT_EQ(m.cpu.V[1].get(), 7);
}

TEST(Execute, SelfCallingProgramStopsAtTheStackLimitAndRunsOn) {
    Machine m;
    m.load({0x22, 0x00,    // 200: call 200
            0x61, 0x07});  // 202: V1 = 7
    EXPECT_EQ(runCapturingStderr(m, static_cast<int>(callStackLimit)), "");
    EXPECT_EQ(m.cpu.callStack.size(), callStackLimit);
    EXPECT_EQ(m.cpu.PC.get(), 0x200u);

    EXPECT_EQ(runCapturingStderr(m, 1), "Call stack full (1024 returns pending): call at 200 not taken\n");
    EXPECT_EQ(m.cpu.callStack.size(), callStackLimit);
    EXPECT_EQ(m.cpu.callStack.top(), 0x200u);
    EXPECT_EQ(m.cpu.PC.get(), 0x202u);
    m.run(1);
    EXPECT_EQ(m.cpu.V[1].get(), 7);
}

// ---------------------------------------------------------------------------
// Cxkk draws from the C library's generator; reseeding it after reset makes
// the draws repeatable, and the same draws are made here to compare.

TEST(Execute, RandomByteIsTheGeneratorsNextValueMasked) {
    constexpr unsigned seed = 1234;
    Machine m;
    m.cpu.reset();
    std::srand(seed);
    m.load({0x60, 0x5A,    // V0 = 5A
            0xC0, 0x00,    // V0 = rand AND 00
            0xC1, 0x0F,    // V1 = rand AND 0F
            0xC2, 0xFF});  // V2 = rand AND FF
    m.run(4);

    std::srand(seed);
    std::rand();  // the draw that C000 masks away
    const int second = std::rand() % 256;
    const int third = std::rand() % 256;
    // With kk = 0 skipped over, V2 would hold the second draw: make sure it differs.
    ASSERT_NE(second, third);

    EXPECT_EQ(m.cpu.V[0].get(), 0);
    EXPECT_EQ(m.cpu.V[1].get(), second & 0x0F);
    EXPECT_EQ(m.cpu.V[2].get(), third);
}
