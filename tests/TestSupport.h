// Helpers shared by the unit tests: a machine with memory attached, programs
// written as bytes at 0x200, frame-buffer pictures as ASCII art, and scratch
// folders.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

#include "machine/Cpu.h"
#include "machine/Memory.h"

struct Machine {
    Memory memory{0x1000};
    Cpu cpu;

    Machine() { cpu.attachMemory(&memory); }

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

// Starts the built program in a child process as a user would, in the given
// working folder, on the given SDL video driver, with its standard error on
// stderrFd, its standard output on stdoutFd (-1: /dev/null) and standard
// input on /dev/null. The child's pid, or -1.
pid_t startVelmora(const std::vector<std::string>& arguments, const std::string& folder, int stderrFd,
                   const char* videoDriver = "dummy", int stdoutFd = -1);

// A fresh folder under the system's temporary folder, removed with its
// contents when the object goes.
class ScratchFolder {
public:
    ScratchFolder();
    ~ScratchFolder();
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;

    const std::string& path() const { return root; }
    std::string file(const std::string& name) const { return root + "/" + name; }
    // Writes the bytes to the named file, creating folders on the way.
    std::string write(const std::string& name, const std::string& bytes) const;

private:
    std::string root;
};
