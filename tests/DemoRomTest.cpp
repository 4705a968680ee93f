// The shipped demo ROM on the bare machine: it gets through its intro into
// the dashboard without a single diagnostic, its counter runs, and a held key
// shows up as the key register it polls into.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "TestSupport.h"

namespace {

std::vector<std::uint8_t> demoRom() {
    std::ifstream file(VELMORA_SOURCE_DIR "/roms/demo.ch8", std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

}  // namespace

TEST(DemoRom, RunsIntoTheDashboardQuietlyAndReactsToTheHeldKey) {
    const std::vector<std::uint8_t> rom = demoRom();
    ASSERT_GT(rom.size(), 100u);
    Machine m;
    m.load(rom);

    testing::internal::CaptureStderr();
    m.run(20000);  // the intro is about 6000 instructions
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_LT(m.cpu.PC.get(), programStart + rom.size());
    EXPECT_GT(m.cpu.V[0xC].get(), 10) << "the counter (VC) advances with the delay timer";
    EXPECT_EQ(m.cpu.V[0xD].get(), NoKey) << "no key shown (VD)";

    m.cpu.currentKey = 0xB;
    m.run(2000);
    EXPECT_EQ(m.cpu.V[0xD].get(), 0xB) << "the held key is shown (VD)";
    m.cpu.currentKey = NoKey;
    m.run(2000);
    EXPECT_EQ(m.cpu.V[0xD].get(), NoKey);
}
