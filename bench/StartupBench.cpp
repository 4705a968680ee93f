// Loading a ROM of the largest size, and start-up up to the first frame, each
// against the bare calls that any program doing the same would need.
#include <benchmark/benchmark.h>

#include <SDL.h>

#include <cstdio>

#include "BenchRoms.h"
#include "app/RomLoader.h"
#include "app/Startup.h"
#include "machine/Cpu.h"
#include "machine/Memory.h"
#include "video/CellColours.h"
#include "host/Surroundings.h"
#include "video/Display.h"
#include "video/WindowLayout.h"

namespace {

const std::string& fullRomPath() {
    static const std::string path = [] {
        std::vector<std::uint8_t> bytes(romCapacityBytes);
        for (std::size_t k = 0; k < bytes.size(); ++k) bytes[k] = static_cast<std::uint8_t>(k * 37 + 11);
        return writeScratchFile("full.ch8", bytes);
    }();
    return path;
}

// The ROM path's stem names a key mapping file, so start-up reads one.
const std::string& oneSpriteRomPath() {
    static const std::string path = [] {
        const std::string keys = "# a few buttons\n0=5\n1=8\n4=2\n";
        writeScratchFile("startup", std::vector<std::uint8_t>(keys.begin(), keys.end()));
        return writeScratchFile("startup.ch8", oneSpriteRom);
    }();
    return path;
}

void loadRomCpu(benchmark::State& state) {
    Memory memory(memorySizeBytes);
    const std::string& path = fullRomPath();
    for (auto _ : state) {
        RomLoad load = loadRom(path, memory);  // not const: DoNotOptimize takes no const value
        benchmark::DoNotOptimize(load);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * romCapacityBytes));
}

void loadRomReference(benchmark::State& state) {
    static std::uint8_t memory[memorySizeBytes];
    const std::string& path = fullRomPath();
    for (auto _ : state) {
        std::FILE* rom = std::fopen(path.c_str(), "rb");
        std::size_t loaded = std::fread(memory + programStart, 1, romCapacityBytes, rom);
        std::fclose(rom);
        benchmark::DoNotOptimize(loaded);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * romCapacityBytes));
}

// What the driver does before its main loop (the same start-up, through
// startMachine), then steps until the sprite has been drawn and presented;
// SDL_Quit closes each round.
void startupCpu(benchmark::State& state) {
    StartupParts parts;
    parts.romPath = oneSpriteRomPath();
    for (auto _ : state) {
        Memory memory(memorySizeBytes);
        Cpu cpu;
        Display display(frameWidth, frameHeight, windowCellScale, settleSdlBeforeInit());
        parts.display = &display;
        startMachine(memory, cpu, parts);
        while (cpu.PC.get() != 0x208) cpu.step();  // 0x208 follows the sprite draw
        SDL_Quit();
    }
}

void startupReference(benchmark::State& state) {
    const std::string& path = oneSpriteRomPath();
    static std::uint8_t memory[memorySizeBytes];
    for (auto _ : state) {
        SDL_Init(SDL_INIT_VIDEO | SDL_INIT_JOYSTICK);
        SDL_JoystickOpen(0);
        SDL_Surface* screen = SDL_SetVideoMode(screenWidth, screenHeight, screenBitsPerPixel, 0);
        SDL_WM_SetCaption(windowTitle, iconTitle);
        std::FILE* rom = std::fopen(path.c_str(), "rb");
        benchmark::DoNotOptimize(std::fread(memory + programStart, 1, romCapacityBytes, rom));
        std::fclose(rom);
        const Uint32 white = SDL_MapRGB(screen->format, litCellColour.r, litCellColour.g, litCellColour.b);
        for (int k = 0; k < 4 * 5 * 4; ++k) {  // the digit's lit pixels, as 2x2 cells
            SDL_Rect square = {static_cast<Sint16>(pictureLeft + 2 * k % 64),
                               static_cast<Sint16>(pictureTop + 2 * (k / 32)), 2, 2};
            SDL_FillRect(screen, &square, white);
        }
        SDL_Flip(screen);
        SDL_Quit();
        benchmark::ClobberMemory();
    }
}

}  // namespace

BENCHMARK(loadRomCpu)->Name("romLoad/velmora");
BENCHMARK(loadRomReference)->Name("romLoad/reference");
BENCHMARK(startupCpu)->Name("startup/velmora")->Unit(benchmark::kMicrosecond);
BENCHMARK(startupReference)->Name("startup/reference")->Unit(benchmark::kMicrosecond);
