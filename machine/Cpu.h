// The CHIP-8 / SUPER-CHIP virtual machine: registers, call stack, frame
// buffer and the held key. It executes from an attached Memory and draws on an
// attached Display; it owns neither.
#pragma once

#include <cstddef>
#include <cstdint>
#include <stack>
#include <string>
#include <vector>

#include "machine/ByteRegister.h"
#include "machine/WordRegister.h"

class Memory;
class Display;

constexpr std::uint8_t NoKey = 0xFF;     // no key held; an unmapped input code
constexpr int inputCodeCount = 18;       // the handheld's joystick has 18 buttons
constexpr int frameWidth = 128;          // cells per row, in both resolutions
constexpr int frameHeight = 64;
constexpr int frameCells = frameWidth * frameHeight;
constexpr std::uint32_t programStart = 0x200;

// Far deeper than any real program nests (the original machines held 12 to 16
// return addresses), small enough that runaway recursion costs only 4 KiB.
constexpr std::size_t callStackLimit = 1024;

class Cpu {
public:
    // Cpu.cpp: construction, reset and wiring
    Cpu();
    void reset();
    void attachMemory(Memory* m);
    void attachDisplay(Display* d);

    // CpuExecute.cpp: fetch, decode and every instruction outside the display group
    void step();

    // CpuScreen.cpp: frame buffer, sprites, scrolling
    void render();

    // input/CpuKeys.cpp: the key map and the held key
    void setKey(const int& inputCode);
    void loadKeyMapping(std::string romPath);

    ByteRegister V[16];                  // V[15] is also the flag register
    ByteRegister flagRegisters[8];       // saved and restored by Fx75 / Fx85
    ByteRegister delayTimer;             // counts executed instructions down to 0
    ByteRegister soundTimer;             // counts down, drives nothing: no sound
    WordRegister I;                      // index register, a memory address
    WordRegister PC;                     // address of the next instruction to fetch
    Memory* memory = nullptr;            // not owned
    Display* display = nullptr;          // not owned
    std::stack<std::uint32_t, std::vector<std::uint32_t>> callStack; // addresses of the 2nnn calls themselves
    std::int32_t hiRes = 0;              // 0: 64x32 pixels, otherwise 128x64
    std::uint8_t frameBuffer[frameCells];// cell (x, y) is [y * 128 + x], 0 dark, 1 lit
    std::uint8_t keyMap[inputCodeCount]; // input code -> key value, NoKey if unmapped
    std::uint8_t currentKey = NoKey;     // key value of the input now held

private:
    // CpuExecute.cpp
    void execute(unsigned opcode);
    void systemGroup(unsigned opcode);
    void callSubroutine(unsigned nnn);
    void returnFromSubroutine();
    void arithmetic(unsigned x, unsigned y, unsigned n, unsigned opcode);
    void keyGroup(unsigned x, unsigned kk, unsigned opcode);
    void miscGroup(unsigned x, unsigned kk, unsigned opcode);
    void storeDecimal(unsigned x);
    void storeRegisters(unsigned x);
    void loadRegisters(unsigned x);
    void saveFlags(unsigned x);
    void restoreFlags(unsigned x);
    void jumpTo(std::uint32_t target);
    void skipIf(bool condition);

    // CpuScreen.cpp
    void clearScreen();
    void scrollDown(unsigned rows);
    void scrollRight();
    void scrollLeft();
    void drawSprite(unsigned x, unsigned y, unsigned rows);
    void flipHighResPixel(unsigned px, unsigned py);
    void flipLowResPixel(unsigned px, unsigned py);
};
