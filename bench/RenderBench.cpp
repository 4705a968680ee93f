// One frame: Cpu::render on a typical picture (a third of the cells lit) and
// on a fully lit one, against a bare loop that makes the same SDL calls as the
// machine and nothing else: for each lit cell SDL_MapRGB of white and one 2x2
// SDL_FillRect, then SDL_Flip, SDL_MapRGB of the grey and the grey repaint of
// the picture area. The ratio is what the machine adds of its own.
#include <benchmark/benchmark.h>

#include <SDL.h>

#include "machine/Cpu.h"
#include "host/Surroundings.h"
#include "video/Display.h"

namespace {

// A Display on SDL's dummy driver, for as long as one benchmark runs.
struct DummyWindow {
    Display display{frameWidth, frameHeight, 2, settleSdlBeforeInit()};
    ~DummyWindow() { SDL_Quit(); }
};

enum class Picture { typical, full };

void paint(Cpu& cpu, Picture picture) {
    for (int cell = 0; cell < frameCells; ++cell) {
        const int x = cell % frameWidth, y = cell / frameWidth;
        cpu.frameBuffer[cell] = picture == Picture::full || (7 * x + 13 * y) % 3 == 0 ? 1 : 0;
    }
}

int litCells(const Cpu& cpu) {
    int lit = 0;
    for (std::uint8_t cell : cpu.frameBuffer) lit += cell;
    return lit;
}

void countFrames(benchmark::State& state, int lit) {
    state.counters["frames/s"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["lit cells"] = lit;
}

// One frame, out of line like Cpu::render, so that a profiler can count it.
__attribute__((noinline)) void bareFrame(SDL_Surface* screen, const std::uint8_t* cells) {
    for (int y = 0; y < frameHeight; ++y) {
        for (int x = 0; x < frameWidth; ++x) {
            if (cells[y * frameWidth + x] != 1) continue;
            SDL_Rect square = {static_cast<Sint16>(32 + 2 * x), static_cast<Sint16>(56 + 2 * y), 2, 2};
            SDL_FillRect(screen, &square, SDL_MapRGB(screen->format, 255, 255, 255));
        }
    }
    SDL_Flip(screen);
    SDL_Rect area = {32, 56, 256, 128};
    SDL_FillRect(screen, &area, SDL_MapRGB(screen->format, 30, 30, 30));
}

void renderCpu(benchmark::State& state, Picture picture) {
    DummyWindow window;
    if (!window.display.isOpen()) {
        state.SkipWithError("no dummy video mode");
        return;
    }
    Cpu cpu;
    cpu.attachDisplay(&window.display);
    paint(cpu, picture);
    for (auto _ : state) cpu.render();
    countFrames(state, litCells(cpu));
}

void renderReference(benchmark::State& state, Picture picture) {
    DummyWindow window;
    SDL_Surface* screen = window.display.surface();
    if (screen == nullptr) {
        state.SkipWithError("no dummy video mode");
        return;
    }
    Cpu source;  // only its frame buffer, as plain bytes
    paint(source, picture);
    std::uint8_t cells[frameCells];
    for (int k = 0; k < frameCells; ++k) cells[k] = source.frameBuffer[k];
    for (auto _ : state) bareFrame(screen, cells);
    countFrames(state, litCells(source));
}

}  // namespace

BENCHMARK_CAPTURE(renderCpu, typical, Picture::typical)->Name("render/typical/velmora");
BENCHMARK_CAPTURE(renderReference, typical, Picture::typical)->Name("render/typical/reference");
BENCHMARK_CAPTURE(renderCpu, full, Picture::full)->Name("render/full/velmora");
BENCHMARK_CAPTURE(renderReference, full, Picture::full)->Name("render/full/reference");
