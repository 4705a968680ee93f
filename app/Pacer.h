// Keeps the machine near its intended speed: before every 101st instruction
// it sleeps for whatever is left of 90 ms since the previous check. The mark
// is the clock reading taken before the sleep, so a check that slept makes the
// next one find a full period gone and not sleep (80 ms, 0, 80 ms, ... when
// 101 instructions take 10 ms).
#pragma once

#include <cstdint>

constexpr std::uint32_t pacingPeriodMs = 90;
constexpr int stepsBetweenPacingChecks = 100;  // the check comes before step 101, 202, 303, ...

// Sleep needed at a check that reads nowMs when the previous one read markMs;
// never negative, and correct across the 32-bit millisecond clock's wrap.
std::uint32_t pacingDelayMs(std::uint32_t nowMs, std::uint32_t markMs);

class Pacer {
public:
    using TicksFunction = std::uint32_t (*)();
    using DelayFunction = void (*)(std::uint32_t);

    // Reads the clock once, as the first mark.
    Pacer(TicksFunction ticks, DelayFunction delay);

    // Called before every instruction.
    void beforeStep() {
        if (++stepCounter > stepsBetweenPacingChecks) check();
    }

private:
    void check();

    TicksFunction ticks;
    DelayFunction delay;
    std::uint32_t markMs;
    int stepCounter = 0;
};
