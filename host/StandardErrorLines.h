// Standard error as the program writes its diagnostics: whole lines, each
// handed to the system in one write, and a failed write costs that line and
// no more. (std::cerr's own buffer fails the stream for good at its first
// failed write, such as EAGAIN on a launcher's non-blocking pipe.)
#pragma once

constexpr int standardErrorWaitLimitMs = 100;

// Warnings of one kind (bad key mapping lines, joystick devices left out)
// named one by one; the rest are only counted.
constexpr long warningsNamedOneByOne = 10;

// Puts the buffer under std::cerr for the rest of the process. Where standard
// error is non-blocking and full, a line waits at most
// standardErrorWaitLimitMs once per stall, and later lines are dropped until
// one gets through. A blocking one blocks until a stop signal interrupts the
// write; from then on nothing waits. A line cut part-way is ended before the
// next. Call after catchStopSignals.
void writeStandardErrorInWholeLines();
