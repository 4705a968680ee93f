// The register classes and the memory on their own: every wrap-around the
// instructions rely on lives here, so it is checked here once.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>

#include "machine/ByteRegister.h"
#include "machine/Memory.h"
#include "machine/WordRegister.h"

namespace {

// Checks the two register classes and Memory without a processor. A register test is a table of
// start value, operation and expected value, which one shared loop runs on either class; the
// memory tests use addresses beyond the size. Value is wider than the register, so a row can hold
// negative and oversized inputs.
template <typename Register, typename Value>
struct RegisterCase {
    const char* name;
    Value start;
    std::function<void(Register&)> operation;
    Value expected;
};

// N is deduced from the array, so a new row needs no count. Each row gets its own register, so no
// result carries over into the next.
template <typename Register, typename Value, std::size_t N>
void runRegisterCases(const RegisterCase<Register, Value> (&cases)[N]) {
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Register r;
        r.set(c.start);
        c.operation(r);
        EXPECT_EQ(r.get(), c.expected);
    }
}

}  // namespace

TEST(ByteRegister, StartsAtZero) {
    EXPECT_EQ(ByteRegister().get(), 0);
}

TEST(ByteRegister, WrapsModulo256AndShiftsAsUnsigned) {
    using Case = RegisterCase<ByteRegister, int>;
    // Only the low 8 bits of a result remain: 1 + 0x1FF = 0x200 leaves 0x00. A signed byte would
    // turn 0x81 into 0xC0 on the right shift, not 0x40. Counts of 40 and -1 are undefined for
    // C++'s own shift of a 32-bit int, so the class must catch them first.
    const Case cases[] = {
        {"add 1 to 0xFF wraps to 0", 0xFF, [](ByteRegister& r) { r.add(1); }, 0x00},
        {"sub 1 from 0 wraps to 0xFF", 0x00, [](ByteRegister& r) { r.sub(1); }, 0xFF},
        {"add 0x1FF to 1 gives 0", 0x01, [](ByteRegister& r) { r.add(0x1FF); }, 0x00},
        {"add a negative count subtracts", 0x00, [](ByteRegister& r) { r.add(-1); }, 0xFF},
        {"set keeps the low 8 bits", 0x00, [](ByteRegister& r) { r.set(0x1AB); }, 0xAB},
        {"set of -1 gives 0xFF", 0x00, [](ByteRegister& r) { r.set(-1); }, 0xFF},
        {"shiftRight is logical", 0x81, [](ByteRegister& r) { r.shiftRight(1); }, 0x40},
        {"shiftLeft drops bit 7", 0x81, [](ByteRegister& r) { r.shiftLeft(1); }, 0x02},
        {"shiftLeft by 7 keeps one bit", 0x03, [](ByteRegister& r) { r.shiftLeft(7); }, 0x80},
        {"shiftRight by 8 empties", 0xFF, [](ByteRegister& r) { r.shiftRight(8); }, 0x00},
        {"shiftLeft by 8 empties", 0xFF, [](ByteRegister& r) { r.shiftLeft(8); }, 0x00},
        {"shiftLeft by 40 empties", 0xFF, [](ByteRegister& r) { r.shiftLeft(40); }, 0x00},
        {"negative shift count empties", 0xFF, [](ByteRegister& r) { r.shiftRight(-1); }, 0x00},
        {"clear", 0x5A, [](ByteRegister& r) { r.clear(); }, 0x00},
    };
    runRegisterCases(cases);
}

TEST(WordRegister, WrapsModulo2To32) {
    using Case = RegisterCase<WordRegister, std::int64_t>;
    // The register does not stop at 12 bits: 0xFFF + 0xFF stays 0x10FE, and Memory wraps the
    // address on access. A plain 32-bit shift by 32 is undefined, yet here it must give 0.
    const Case cases[] = {
        {"sub 2 from 0 gives 2^32 - 2", 0, [](WordRegister& r) { r.sub(2); }, 0xFFFFFFFE},
        {"add 1 to 2^32 - 1 wraps to 0", 0xFFFFFFFF, [](WordRegister& r) { r.add(1); }, 0},
        {"add passes 0xFFF without wrap", 0xFFF, [](WordRegister& r) { r.add(0xFF); }, 0x10FE},
        {"add a negative count subtracts", 1, [](WordRegister& r) { r.add(-3); }, 0xFFFFFFFE},
        {"set keeps the low 32 bits", 0, [](WordRegister& r) { r.set(0x100000005); }, 5},
        {"set of -2 gives 2^32 - 2", 0, [](WordRegister& r) { r.set(-2); }, 0xFFFFFFFE},
        {"shiftLeft drops bit 31", 0x80000001, [](WordRegister& r) { r.shiftLeft(1); }, 2},
        {"shiftRight by 32 empties", 0xFFFFFFFF, [](WordRegister& r) { r.shiftRight(32); }, 0},
        {"shiftLeft by 32 empties", 0xFFFFFFFF, [](WordRegister& r) { r.shiftLeft(32); }, 0},
    };
    runRegisterCases(cases);
}

TEST(Memory, StartsZeroedAndWrapsEveryAddress) {
    Memory memory(0x1000);
    EXPECT_EQ(memory.size(), 0x1000u);
    for (std::uint32_t a = 0; a < 0x1000; ++a) ASSERT_EQ(memory.read(a), 0) << a;

    memory.write(0xFFF, 0x11);
    memory.write(0x1000, 0x22);       // the address after the last is address 0
    memory.write(0xFFFFFFFF, 0x33);   // the top of the 32-bit range is 0xFFF
    EXPECT_EQ(memory.read(0x000), 0x22);
    // 0xFFFFFFFF mod 0x1000 is 0xFFF, so the last write replaced the 0x11; 0x2FFF reaches the same
    // cell.
    EXPECT_EQ(memory.read(0xFFF), 0x33);
    EXPECT_EQ(memory.read(0x2FFF), 0x33);
    EXPECT_EQ(memory.read(0x001), 0);
}

TEST(Memory, SizeThatIsNotAPowerOfTwoWrapsByDivision) {
    // A size of 100 needs a true remainder: masking with 99 would send the write at 250 to cell 98
    // and the read of 50 to cell 34.
    Memory memory(100);
    memory.write(250, 9);  // 250 mod 100
    EXPECT_EQ(memory.read(50), 9);
    EXPECT_EQ(memory.read(150), 9);
    EXPECT_EQ(memory.read(51), 0);
}
