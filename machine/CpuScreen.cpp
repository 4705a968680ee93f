// The picture: 64 rows of 128 cells in both resolutions. In low resolution a
// pixel is the 2x2 block of cells from (2x, 2y); only sprite drawing looks at
// the resolution, and the scrolls move the 8192 cells as one flat sequence,
// so cells pushed off the end of a row continue on the neighbouring row.
#include <cstring>

#include "machine/Cpu.h"
#include "machine/Memory.h"
#include "video/CellColours.h"
#include "video/Display.h"

namespace {
constexpr int scrollSideCells = 4;
}

// The display group stays out of Cpu::step even where the linker could
// inline it there: these instructions are rare, and compiled into step they
// would take registers from the instructions that run all the time.

[[gnu::noinline]] void Cpu::clearScreen() {
    std::memset(frameBuffer, 0, sizeof frameBuffer);
    if (display != nullptr) display->clear();
}

[[gnu::noinline]] void Cpu::scrollDown(unsigned rows) {
    const std::size_t shift = rows * frameWidth;
    std::memmove(frameBuffer + shift, frameBuffer, frameCells - shift);
    std::memset(frameBuffer, 0, shift);
}

[[gnu::noinline]] void Cpu::scrollRight() {
    std::memmove(frameBuffer + scrollSideCells, frameBuffer, frameCells - scrollSideCells);
    std::memset(frameBuffer, 0, scrollSideCells);
}

[[gnu::noinline]] void Cpu::scrollLeft() {
    std::memmove(frameBuffer, frameBuffer + scrollSideCells, frameCells - scrollSideCells);
    std::memset(frameBuffer + frameCells - scrollSideCells, 0, scrollSideCells);
}

// VF is cleared before Vx and Vy are read, and the coordinates are read again
// for every set bit, so a sprite placed by VF moves once it collides. A row
// count of 0 draws nothing (there is no 16x16 sprite here) but still renders.
[[gnu::noinline]] void Cpu::drawSprite(unsigned x, unsigned y, unsigned rows) {
    V[15].set(0);
    for (unsigned r = 0; r < rows; ++r) {
        const std::uint8_t bits = memory->read(I.get() + r);
        for (unsigned c = 0; c < 8; ++c) {
            if ((bits & (0x80u >> c)) == 0) continue;
            const unsigned px = V[x].get() + c;
            const unsigned py = V[y].get() + r;
            if (hiRes != 0) {
                flipHighResPixel(px % frameWidth, py % frameHeight);
            } else {
                flipLowResPixel(px % (frameWidth / 2), py % (frameHeight / 2));
            }
        }
    }
    render();
}

void Cpu::flipHighResPixel(unsigned px, unsigned py) {
    std::uint8_t& cell = frameBuffer[py * frameWidth + px];
    if (cell == 1) V[15].set(1);
    cell ^= 1;
}

// All four cells flip, but only the top-left one decides the collision.
void Cpu::flipLowResPixel(unsigned px, unsigned py) {
    std::uint8_t* topLeft = frameBuffer + 2 * py * frameWidth + 2 * px;
    if (topLeft[0] == 1) V[15].set(1);
    topLeft[0] ^= 1;
    topLeft[1] ^= 1;
    topLeft[frameWidth] ^= 1;
    topLeft[frameWidth + 1] ^= 1;
}

namespace {

// A row of 128 cells, each byte 0 or 1, read as machine words and ORed: it
// is dark when no word has a bit set. A mostly dark picture is passed over a
// row at a time, with no branch per group of cells; memcpy keeps the reads
// legal at any alignment and compiles to plain loads.
bool rowIsDark(const std::uint8_t* row) {
    std::uint64_t lit = 0;
    for (int first = 0; first < frameWidth; first += sizeof lit) {
        std::uint64_t cells;
        std::memcpy(&cells, row + first, sizeof cells);
        lit |= cells;
    }
    return lit == 0;
}

}  // namespace

// The whole picture every time: there is no record of what changed. Most of
// a picture is dark, so a dark row is passed over with one test, and in a row
// that has lit cells eight dark cells in a row are passed over with one more;
// the lit cells are still drawn one by one, row by row. Walking rows and
// columns rather than cell numbers keeps division out of the loop. The
// display is read once: for all the compiler knows, each SDL call inside
// drawPixel could change the Cpu's fields.
void Cpu::render() {
    Display* const out = display;
    if (out == nullptr) return;
    constexpr int cellsPerTest = sizeof(std::uint64_t);
    for (int y = 0; y < frameHeight; ++y) {
        const std::uint8_t* row = frameBuffer + y * frameWidth;
        if (rowIsDark(row)) continue;
        for (int first = 0; first < frameWidth; first += cellsPerTest) {
            std::uint64_t cells;
            std::memcpy(&cells, row + first, sizeof cells);
            if (cells == 0) continue;
            for (int x = first; x < first + cellsPerTest; ++x) {
                if (row[x] != 1) continue;
                out->drawPixel(x, y, litCellColour.r, litCellColour.g, litCellColour.b);
            }
        }
    }
    out->present();
}
