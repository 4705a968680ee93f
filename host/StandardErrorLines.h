// Standard error as the program writes its diagnostics: whole lines, each
// handed to the system in one write (a line longer than 64 KiB in more),
// and a failed write costs that line and no more, where std::cerr's own
// buffer fails the stream for good (EAGAIN on a launcher's pipe).
#pragma once

constexpr int standardErrorWaitLimitMs = 100;

// Warnings of one kind (bad key mapping lines, joystick devices left out)
// named one by one; the rest are only counted.
constexpr long warningsNamedOneByOne = 10;

// Puts the buffer under std::cerr for the rest of the process. A full
// non-blocking standard error makes a line wait at most
// standardErrorWaitLimitMs once per stall, and drops later lines until one
// gets through; a blocking one blocks until a stop signal, after which
// nothing waits. A line cut part-way is ended before the next. Call after
// catchStopSignals.
void writeStandardErrorInWholeLines();
