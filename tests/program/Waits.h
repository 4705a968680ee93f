// The clock and the deadlines of the tests that start children: every wait
// has one, so a test that waits in vain fails with its own message and
// cleans up before ctest's timeout.
#pragma once

#include <chrono>
#include <functional>
#include <thread>

using Clock = std::chrono::steady_clock;

// The program tests' wait, only reached when something is wrong.
constexpr auto patience = std::chrono::seconds(10);

// The longest one wait of a window test lasts.
constexpr std::chrono::seconds deadline{5};

// A window test's waits all end by its own budget too, which lies well
// inside ctest's timeout for a window test.
constexpr std::chrono::seconds testBudget{40};

inline Clock::time_point earlier(Clock::time_point a, Clock::time_point b) {
    return a < b ? a : b;
}

// Checks the condition every few milliseconds until it holds (true) or the
// deadline passes (false).
inline bool sleepUntil(const std::function<bool()>& condition, Clock::time_point end) {
    while (!condition()) {
        if (Clock::now() >= end) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}
