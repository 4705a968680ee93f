// Helpers shared by the unit tests: a machine with memory attached, programs
// written as bytes at 0x200, frame-buffer pictures as ASCII art, SDL input
// events, and scratch directories (ScratchDirectory.h).
#pragma once

#include <cstdint>
#include <cstdio>
#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

#include "ScratchDirectory.h"
#include "app/Startup.h"
#include "machine/Cpu.h"
#include "machine/Memory.h"

// Started the way the program starts its machine, but with no window, no ROM
// and no key map: a test writes its program and sets what it needs.
struct Machine {
    Memory memory{memorySizeBytes};
    Cpu cpu;

    Machine() { startMachine(memory, cpu, {}); }

    // Writes the program from 0x200 on.
    void load(const std::vector<std::uint8_t>& program);
    void run(int steps);
};

// Cells (x, y) to (x + width - 1, y + height - 1) as rows of '#' (lit) and
// '.' (dark), each row ended by '\n'.
std::string picture(const Cpu& cpu, int x, int y, int width, int height);

// The rows joined the way picture() writes them.
std::string lines(std::initializer_list<std::string> rows);

// Puts a key or joystick button event of the given SDL type (key down or up,
// button down or up) on SDL's real event queue, as the hardware would. The
// code is the key symbol or the button number; any other type (SDL_QUIT)
// goes on the queue bare.
void pushInputEvent(std::uint8_t type, int code);

// A read-only stream that gives these bytes and then fails every further
// read with EIO, like a disk with a bad sector; fclose releases it.
std::FILE* fileFailingAfter(const std::string& bytes);

// The check's exit status, run in a child process: a call that waits ends
// there after deadlineSeconds (SIGALRM's default action) instead of hanging
// the test, and what it does to its process (a session, a controlling
// terminal) goes with it. -1 when the child did not exit by itself.
int statusOfChild(const std::function<int()>& check, unsigned deadlineSeconds = 5);
