// The picture in the frame buffer: sprites, their wrap-around and collisions,
// the scrolls and the resolution switches. No display is attached here, so
// rendering draws nothing; what reaches the window is checked in RenderTest.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "TestSupport.h"

namespace {

constexpr std::uint32_t spriteAddress = 0x300;

using Cell = std::pair<int, int>;  // (x, y)

// Switches resolution, puts the sprite at 0x300 and draws it at (vx, vy).
std::vector<std::uint8_t> drawProgram(bool hiRes, int vx, int vy, int rows) {
    return {0x00, static_cast<std::uint8_t>(hiRes ? 0xFF : 0xFE),  // 00FF high / 00FE low resolution
            0x60, static_cast<std::uint8_t>(vx),                   // V0 = vx
            0x61, static_cast<std::uint8_t>(vy),                   // V1 = vy
            0xA3, 0x00,                                            // I = 0x300
            0xD0, static_cast<std::uint8_t>(0x10 | rows)};         // draw at V0, V1
}

void writeSprite(Machine& m, const std::vector<std::uint8_t>& rows, std::uint32_t address = spriteAddress) {
    for (std::size_t r = 0; r < rows.size(); ++r) m.memory.write(address + r, rows[r]);
}

// Like picture(), but the window may run past the right and bottom edges and
// go on at the left and top, as sprites do.
std::string pictureAcrossEdges(const Cpu& cpu, int x, int y, int width, int height) {
    std::string text;
    for (int row = y; row < y + height; ++row) {
        for (int column = x; column < x + width; ++column) {
            const int cell = (row % frameHeight) * frameWidth + column % frameWidth;
            text += cpu.frameBuffer[cell] == 1 ? '#' : '.';
        }
        text += '\n';
    }
    return text;
}

int litCount(const Cpu& cpu) {
    int count = 0;
    for (std::uint8_t cell : cpu.frameBuffer) count += cell == 1;
    return count;
}

// Every lit cell as "(x,y)", in row order: the whole frame buffer in one line.
std::string litCells(const std::uint8_t* frame) {
    std::string text;
    for (int i = 0; i < frameCells; ++i) {
        if (frame[i] != 1) continue;
        if (!text.empty()) text += ' ';
        text += "(" + std::to_string(i % frameWidth) + "," + std::to_string(i / frameWidth) + ")";
    }
    return text;
}

std::string litCells(const Cpu& cpu) { return litCells(cpu.frameBuffer); }

std::string litCells(std::initializer_list<Cell> cells) {
    std::vector<std::uint8_t> frame(frameCells, 0);
    for (const Cell& c : cells) frame[c.second * frameWidth + c.first] = 1;
    return litCells(frame.data());
}

}  // namespace

TEST(FrameBuffer, FontGlyphsDrawAsPictures) {
    Machine high;
    high.load({0x00, 0xFF,   // high resolution
               0x6A, 0x0A,   // VA = 0xA
               0xFA, 0x29,   // I = small glyph of A
               0x60, 0x00,   // V0 = 0
               0x61, 0x00,   // V1 = 0
               0xD0, 0x15,   // small A at (0, 0)
               0xFA, 0x30,   // I = big glyph of A
               0x60, 0x06,   // V0 = 6
               0xD0, 0x1A}); // big A at (6, 0)
    high.run(9);
    EXPECT_EQ(picture(high.cpu, 0, 0, 11, 11), lines({"####..####.",
                                                      "#..#..####.",
                                                      "####..#..#.",
                                                      "#..#..#..#.",
                                                      "#..#..####.",
                                                      "......####.",
                                                      "......#..#.",
                                                      "......#..#.",
                                                      "......#..#.",
                                                      "......#..#.",
                                                      "..........."}));
    EXPECT_EQ(litCount(high.cpu), 14 + 28);
    EXPECT_EQ(high.cpu.V[15].get(), 0);

    // In low resolution every pixel of the glyph is a 2x2 block of cells.
    Machine low;
    low.load({0x67, 0x07,   // V7 = 7
              0xF7, 0x29,   // I = small glyph of 7
              0x60, 0x00,   // V0 = 0
              0xD0, 0x05}); // small 7 at (0, 0), low resolution after reset
    low.run(4);
    EXPECT_EQ(picture(low.cpu, 0, 0, 9, 11), lines({"########.",
                                                    "########.",
                                                    "......##.",
                                                    "......##.",
                                                    "....##...",
                                                    "....##...",
                                                    "..##.....",
                                                    "..##.....",
                                                    "..##.....",
                                                    "..##.....",
                                                    "........."}));
    EXPECT_EQ(litCount(low.cpu), 4 * 8);
}

// Each pixel wraps by itself: past the right edge it goes on at the left of
// the same row, past the bottom at the top. Nothing is clipped.
TEST(FrameBuffer, SpritesWrapAtTheRightAndBottomEdges) {
    struct Case {
        const char* name;
        bool hiRes;
        int vx, vy;
        std::vector<std::uint8_t> sprite;
        int windowX, windowY, width, height;  // window for pictureAcrossEdges
        std::string expected;
        int lit;
    };
    const Case cases[] = {
        {"high resolution, corner (125, 62)", true, 125, 62, {0xFF, 0xFF, 0xFF, 0xFF},
         123, 60, 12, 6,
         lines({"............",
                "............",
                "..########..",     // columns 125-127 and 0-4 of rows 62, 63, 0, 1
                "..########..",
                "..########..",
                "..########.."}),
         32},
        {"low resolution, x = 62", false, 62, 0, {0xFF},
         120, 0, 22, 3,
         lines({"....################..",   // pixels 62, 63, 0-5: cells 124-127, 0-11
                "....################..",
                "......................"}),
         32},
        {"low resolution, x = 200 is 8", false, 200, 0, {0xFF},
         14, 0, 20, 3,
         lines({"..################..",     // pixels 8-15: cells 16-31
                "..################..",
                "...................."}),
         32},
        {"high resolution, x = 200 is 72", true, 200, 0, {0xFF},
         70, 0, 12, 2,
         lines({"..########..",
                "............"}),
         8},
        {"low resolution, bottom row 31", false, 0, 31, {0x80, 0x80},
         0, 60, 3, 6,
         lines({"...",
                "...",
                "##.",          // pixel (0, 31): cells of rows 62, 63
                "##.",
                "##.",          // pixel (0, 0) after the wrap
                "##."}),
         8},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Machine m;
        writeSprite(m, c.sprite);
        m.load(drawProgram(c.hiRes, c.vx, c.vy, static_cast<int>(c.sprite.size())));
        m.run(5);
        EXPECT_EQ(pictureAcrossEdges(m.cpu, c.windowX, c.windowY, c.width, c.height), c.expected);
        EXPECT_EQ(litCount(m.cpu), c.lit);
        EXPECT_EQ(m.cpu.V[15].get(), 0);
    }
}

TEST(FrameBuffer, DrawingTwiceRestoresThePictureAndReportsTheCollision) {
    for (bool hiRes : {true, false}) {
        SCOPED_TRACE(hiRes ? "high resolution" : "low resolution");
        Machine m;
        writeSprite(m, {0x3C, 0x81});
        std::vector<std::uint8_t> program = drawProgram(hiRes, 60, 30, 2);
        program.insert(program.end(), {0x82, 0xF0,    // V2 = VF of the first draw
                                       0xD0, 0x12});  // the same sprite again
        m.load(program);
        m.run(5);
        EXPECT_EQ(litCount(m.cpu), hiRes ? 6 : 24);
        m.run(2);
        EXPECT_EQ(m.cpu.V[2].get(), 0);
        EXPECT_EQ(m.cpu.V[15].get(), 1);
        EXPECT_EQ(litCount(m.cpu), 0);
    }
}

// A low-resolution pixel toggles all four cells of its block, but only the
// top-left cell decides the collision.
TEST(FrameBuffer, LowResolutionCollisionLooksAtTheTopLeftCellOnly) {
    struct Case {
        const char* name;
        std::vector<std::uint8_t> highResSetup;  // drawn at (0, 0) in high resolution
        int flag;
        std::string expected;
    };
    const Case cases[] = {
        {"top-left dark, the other three lit", {0x40, 0xC0}, 0, lines({"#.", ".."})},
        {"top-left lit, the other three dark", {0x80}, 1, lines({".#", "##"})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Machine m;
        writeSprite(m, c.highResSetup);
        writeSprite(m, {0x80}, 0x310);
        std::vector<std::uint8_t> program = drawProgram(true, 0, 0, static_cast<int>(c.highResSetup.size()));
        program.insert(program.end(), {0x00, 0xFE,    // low resolution
                                       0xA3, 0x10,    // I = 0x310: one pixel
                                       0xD0, 0x11});  // at (0, 0)
        m.load(program);
        m.run(8);
        EXPECT_EQ(m.cpu.V[15].get(), c.flag);
        EXPECT_EQ(picture(m.cpu, 0, 0, 2, 2), c.expected);
    }
}

// VF is cleared before the coordinates are read, and they are read for every
// set bit: a sprite placed by VF starts at 0 and moves by one from its first
// collision on.
TEST(FrameBuffer, SpritePlacedByTheFlagRegisterReadsItAfterClearing) {
    Machine m;
    writeSprite(m, {0xFF});
    m.load({0x00, 0xFF,    // high resolution
            0x6F, 0x05,    // VF = 5
            0x60, 0x0A,    // V0 = 10
            0xA3, 0x00,    // I = 0x300
            0xDF, 0x01,    // draw at (VF, V0)
            0xDF, 0x01});  // again, over the first
    m.run(5);
    EXPECT_EQ(picture(m.cpu, 0, 9, 14, 3), lines({"..............",
                                                  "########......",
                                                  ".............."}));
    EXPECT_EQ(m.cpu.V[15].get(), 0);

    // The first bit hits (0, 10) and sets VF, so the other seven bits land one
    // column further right: 2-7 go dark, 8 lights, 1 is never touched.
    m.run(1);
    EXPECT_EQ(picture(m.cpu, 0, 9, 14, 3), lines({"..............",
                                                  ".#......#.....",
                                                  ".............."}));
    EXPECT_EQ(m.cpu.V[15].get(), 1);
}

TEST(FrameBuffer, ZeroRowSpriteClearsTheFlagAndChangesNoCell) {
    Machine m;
    writeSprite(m, {0xA5});
    std::vector<std::uint8_t> program = drawProgram(true, 3, 4, 1);
    program.insert(program.end(), {0x6F, 0x01,    // VF = 1
                                   0xD0, 0x10});  // zero rows
    m.load(program);
    m.run(6);
    ASSERT_EQ(m.cpu.V[15].get(), 1);
    const std::string before = litCells(m.cpu);
    EXPECT_EQ(before, litCells({{3, 4}, {5, 4}, {8, 4}, {10, 4}}));
    m.run(1);
    EXPECT_EQ(m.cpu.V[15].get(), 0);
    EXPECT_EQ(litCells(m.cpu), before);
}

// The scrolls count in cells in both resolutions and move the 8192 cells as
// one sequence, so sideways scrolls carry cells across row ends.
TEST(FrameBuffer, ScrollsMoveCellsAndDarkenWhatTheyUncover) {
    struct Case {
        const char* name;
        std::uint8_t low;  // second byte of the 00nn opcode
        std::vector<Cell> before;
        std::string after;
    };
    const Case cases[] = {
        {"00C0 changes nothing", 0xC0, {{0, 0}, {64, 32}, {127, 63}},
         litCells({{0, 0}, {64, 32}, {127, 63}})},
        {"00CF moves rows down 15 and loses the bottom", 0xCF, {{0, 0}, {5, 48}, {7, 49}, {127, 63}},
         litCells({{0, 15}, {5, 63}})},
        {"00FB carries the row end into the next row", 0xFB,
         {{0, 0}, {3, 0}, {127, 0}, {10, 5}, {124, 63}, {127, 63}},
         litCells({{4, 0}, {7, 0}, {3, 1}, {14, 5}})},
        {"00FC carries the row start into the previous row", 0xFC,
         {{0, 0}, {3, 0}, {0, 1}, {10, 5}, {124, 63}, {127, 63}},
         litCells({{124, 0}, {6, 5}, {120, 63}, {123, 63}})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Machine m;
        for (const Cell& cell : c.before) m.cpu.frameBuffer[cell.second * frameWidth + cell.first] = 1;
        m.load({0x00, c.low});
        m.run(1);
        EXPECT_EQ(litCells(m.cpu), c.after);
    }
}

// The resolution switches leave the picture alone; later sprites address it
// the new way, so a low-resolution pixel toggles a 2x2 block of a
// high-resolution picture.
TEST(FrameBuffer, ResolutionSwitchesKeepThePicture) {
    Machine m;
    writeSprite(m, {0xAA});
    writeSprite(m, {0x80}, 0x310);
    std::vector<std::uint8_t> program = drawProgram(true, 0, 0, 1);
    program.insert(program.end(), {0x00, 0xFE,    // low resolution
                                   0x60, 0x01,    // V0 = 1
                                   0xA3, 0x10,    // I = 0x310: one pixel
                                   0xD0, 0x11});  // at (1, 0): cells (2-3, 0-1)
    m.load(program);
    m.run(5);
    const std::string highRes = lines({"#.#.#.#.",
                                       "........"});
    EXPECT_EQ(picture(m.cpu, 0, 0, 8, 2), highRes);
    EXPECT_EQ(m.cpu.hiRes, 1);
    m.run(1);
    EXPECT_EQ(m.cpu.hiRes, 0);
    EXPECT_EQ(picture(m.cpu, 0, 0, 8, 2), highRes);
    m.run(3);
    EXPECT_EQ(picture(m.cpu, 0, 0, 8, 2), lines({"#..##.#.",
                                                 "..##...."}));
    EXPECT_EQ(m.cpu.V[15].get(), 1);  // the top-left cell (2, 0) was lit
}

// Sprite rows come from I, I + 1, ... through the memory, which wraps every
// address modulo its 4096 bytes; I itself stays as it was.
TEST(FrameBuffer, SpriteRowsPastTheLastAddressWrapToTheStart) {
    struct Case {
        const char* name;
        std::vector<std::uint8_t> program;
        int steps;
        std::uint32_t finalI;
        std::string expected;
    };
    const Case cases[] = {
        {"I = 0xFFE runs on into address 0",
         {0x00, 0xFF,    // high resolution
          0xAF, 0xFE,    // I = 0xFFE
          0xD0, 0x04},   // four rows: 0xFFE, 0xFFF, 0x000, 0x001
         3, 0xFFE,
         lines({"#......#",     // 0xFFE: 0x81
                ".#....#.",     // 0xFFF: 0x42
                "####....",     // 0x000: the small 0, 0xF0
                "#..#...."})},  // 0x001: 0x90
        {"I = 0x1000 reads address 0",
         {0x00, 0xFF,    // high resolution
          0xAF, 0xFF,    // I = 0xFFF
          0x62, 0x01,    // V2 = 1
          0xF2, 0x1E,    // I = 0x1000
          0xD0, 0x02},   // two rows: 0x1000, 0x1001
         5, 0x1000,
         lines({"####....",
                "#..#....",
                "........",
                "........"})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Machine m;
        m.memory.write(0xFFE, 0x81);
        m.memory.write(0xFFF, 0x42);
        m.load(c.program);
        m.run(c.steps);
        EXPECT_EQ(picture(m.cpu, 0, 0, 8, 4), c.expected);
        EXPECT_EQ(m.cpu.I.get(), c.finalI);
    }
}
