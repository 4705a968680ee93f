/*
 * Measures the time since the last mark and sleeps away the rest of the period.
 */
#include "app/Pacer.h"

std::uint32_t pacingDelayMs(std::uint32_t nowMs, std::uint32_t markMs) {
    // Unsigned subtraction survives the wrap: mark 0xFFFFFFF0 and now 5 give 21 ms.
    const std::uint32_t elapsedMs = nowMs - markMs;
    return elapsedMs < pacingPeriodMs ? pacingPeriodMs - elapsedMs : 0;
}

Pacer::Pacer(TicksFunction ticks, DelayFunction delay) : ticks(ticks), delay(delay), markMs(ticks()) {}

void Pacer::check() {
    const std::uint32_t nowMs = ticks();
    const std::uint32_t sleepMs = pacingDelayMs(nowMs, markMs);
    if (sleepMs != 0) delay(sleepMs);
    markMs = nowMs;
    stepCounter = 0;
}
