// Pacing against a clock the test moves by hand: when the checks come, how
// long they sleep, and the 32-bit millisecond clock's wrap.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/Pacer.h"

namespace {

// The clock and what the pacer did with it. The pacer calls plain functions,
// so the state they work on is static.
std::uint32_t clockMs;
int instruction;            // number of the instruction about to run
std::vector<int> checkedAt; // instruction numbers at which the clock was read
std::string log;            // "check" per clock reading, "sleep N" per sleep

std::uint32_t ticks() {
    checkedAt.push_back(instruction);
    log += "check ";
    return clockMs;
}

void delay(std::uint32_t ms) {
    log += "sleep " + std::to_string(ms) + " ";
    clockMs += ms;
}

class PacerTest : public ::testing::Test {
protected:
    void SetUp() override {
        clockMs = 0;
        instruction = 0;
        checkedAt.clear();
        log.clear();
    }
};

}  // namespace

TEST_F(PacerTest, ChecksBeforeInstruction101AndThenEvery101) {
    Pacer pacer(ticks, delay);
    for (instruction = 1; instruction <= 405; ++instruction) pacer.beforeStep();
    EXPECT_EQ(checkedAt, (std::vector<int>{0, 101, 202, 303, 404}));
}

// The mark is the reading taken before the sleep, so the check after one
// that slept finds the full period gone.
TEST_F(PacerTest, AlternatesBetweenSleepingAndNotWhen101InstructionsTake10Ms) {
    Pacer pacer(ticks, delay);
    log.clear();
    for (instruction = 1; instruction <= 6 * 101; ++instruction) {
        pacer.beforeStep();
        if (instruction % 101 == 50) clockMs += 10;  // the instructions between two checks
    }
    EXPECT_EQ(log, "check sleep 80 check check sleep 80 check check sleep 80 check ");
}

TEST_F(PacerTest, SleepsWhatIsLeftOf90MsSinceThePreviousCheck) {
    struct Case {
        const char* name;
        std::uint32_t startMs, elapsedMs;
        const char* log;
    };
    const Case cases[] = {
        {"no time gone", 1000, 0, "check sleep 90 "},
        {"89 ms", 1000, 89, "check sleep 1 "},
        {"90 ms", 1000, 90, "check "},
        {"a long stall", 1000, 100000, "check "},
        {"across the clock's wrap", 0xFFFFFFF6u, 30, "check sleep 60 "},
        {"a long stall across the wrap", 0xFFFFFFF6u, 1000, "check "},
        {"89 ms ending past the wrap", 0xFFFFFFFFu, 89, "check sleep 1 "},
        {"90 ms ending exactly at the wrap", 0xFFFFFFA6u, 90, "check "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        clockMs = c.startMs;
        Pacer pacer(ticks, delay);
        clockMs += c.elapsedMs;
        log.clear();
        for (int i = 0; i < 101; ++i) pacer.beforeStep();
        EXPECT_EQ(log, c.log);
    }
}
