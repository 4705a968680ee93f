// Runs any byte string as a ROM: the machine is started as the program starts
// it (startMachine, so an image longer than 3584 bytes is cut as it would be), then
// stepped with rendering on a real Display under SDL's dummy video driver,
// while key presses and releases taken from the input's last bytes arrive
// between steps. The run is deterministic: start-up seeds the random generator
// with a constant after reset.
//
// After the run the machine must still be inside its limits: every cell 0 or
// 1, the call stack no deeper than its limit, the held key a mapped value.
#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "FuzzSupport.h"
#include "app/Startup.h"
#include "machine/Cpu.h"
#include "machine/Memory.h"
#include "host/Surroundings.h"
#include "video/Display.h"
#include "video/WindowLayout.h"

namespace {

Display* display = nullptr;  // one window for the whole fuzzing process

// A few milliseconds per input under the sanitizers and coverage hooks, where
// a plain instruction takes about 130 ns. A diagnostic line costs about three
// of them (four flushes); a sprite draw renders all 8192 cells and fills a
// square for each lit one, so it is charged by the picture it leaves.
constexpr long stepBudget = 25000;
constexpr long diagnosticCost = 1;  // per flush: std::cerr flushes after every insertion
constexpr long drawCost = 1000;

long drawCostFor(const Cpu& cpu) {
    long lit = 0;
    for (std::uint8_t cell : cpu.frameBuffer) lit += cell;
    return drawCost + lit / 2;
}

// The key schedule: pairs of (gap, code) read backwards from the input's end.
constexpr std::size_t scheduleBytes = 32;
constexpr long stepsPerGapUnit = 32;

int inputCodeFor(std::uint8_t code) {
    if (code < 0xC0) return code % inputCodeCount;  // a mapped or unmapped button
    if (code < 0xF0) return inputCodeCount + code;  // a keyboard symbol off the map
    return -1;                                      // a release
}

// Buttons 0-15 give keys 0-F; 16 and 17 give values no key has.
constexpr std::array<std::uint8_t, inputCodeCount> fuzzKeyMap = {
    0x0, 0x1, 0x2, 0x3, 0x4, 0x5, 0x6, 0x7, 0x8, 0x9, 0xA, 0xB, 0xC, 0xD, 0xE, 0xF, 0x10, NoKey};

// The bytes as an open ROM file; null for no bytes, which is an empty file.
std::FILE* openImage(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return nullptr;
    std::FILE* rom = ::fmemopen(const_cast<std::uint8_t*>(data), size, "rb");
    if (rom == nullptr) std::abort();
    return rom;
}

void checkLimits(const Cpu& cpu) {
    for (std::uint8_t cell : cpu.frameBuffer) {
        if (cell > 1) std::abort();
    }
    if (cpu.callStack.size() > callStackLimit) std::abort();
    bool known = cpu.currentKey == NoKey;
    for (std::uint8_t entry : cpu.keyMap) known = known || entry == cpu.currentKey;
    if (!known) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    ::setenv("SDL_VIDEODRIVER", "dummy", 1);
    ::setenv("SDL_AUDIODRIVER", "dummy", 1);
    silenceDiagnostics();
    display = new Display(frameWidth, frameHeight, windowCellScale, settleSdlBeforeInit());
    if (!display->isOpen()) std::abort();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    Memory memory(memorySizeBytes);
    Cpu cpu;
    StartupParts parts;
    parts.display = display;
    parts.romImage = openImage(data, size);
    parts.keyMap = fuzzKeyMap;
    parts.randomSeed = 1;
    startMachine(memory, cpu, parts);
    if (parts.romImage != nullptr) std::fclose(parts.romImage);

    // Pair k is the gap byte data[size - 1 - 2k] and the code byte before it.
    const std::size_t pairs = (size < scheduleBytes ? size : scheduleBytes) / 2;
    const auto gapOf = [&](std::size_t k) { return (data[size - 1 - 2 * k] + 1) * stepsPerGapUnit; };
    std::size_t event = 0;
    long untilEvent = pairs != 0 ? gapOf(0) : -1;

    long budget = stepBudget;
    while (budget > 0) {
        const bool draws = (memory.read(cpu.PC.get()) >> 4) == 0xD;
        const long lines = diagnosticFlushes();
        cpu.step();
        budget -= 1 + (diagnosticFlushes() - lines) * diagnosticCost + (draws ? drawCostFor(cpu) : 0);
        if (--untilEvent == 0) {
            cpu.setKey(inputCodeFor(data[size - 2 - 2 * event]));
            event = (event + 1) % pairs;
            untilEvent = gapOf(event);
        }
    }
    checkLimits(cpu);
    return 0;
}
