// Standard error as the program writes its diagnostics: whole lines, each
// handed to the system in one write, and a write that fails costs that line
// and no more.
//
// std::cerr's own buffer gives up for good at its first failed write: the
// stream is marked failed and every later line is dropped unwritten. A
// launcher that shares a non-blocking pipe with the program makes that
// happen as soon as its reader stalls once (the write fails with EAGAIN).
// This buffer never fails the stream. Where standard error is
// non-blocking and full, a line waits a bounded time for room
// (standardErrorWaitLimitMs), once per stall: while the reader stays away
// later lines are dropped at once, and the first line that gets through
// ends the stall. A blocking standard error blocks as always, until a stop
// signal interrupts the write; from then on nothing waits on standard error,
// so the program can end. Lines cut part-way (a full disk) end the cut
// line before the next one, so lines never run together.
#pragma once

constexpr int standardErrorWaitLimitMs = 100;

// Warnings of one kind (bad key mapping lines, joystick devices left out)
// named one by one; the rest are only counted.
constexpr long warningsNamedOneByOne = 10;

// Puts the buffer under std::cerr for the rest of the process. Call in main
// after catchStopSignals.
void writeStandardErrorInWholeLines();
