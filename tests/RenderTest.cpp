// What reaches the window: the real Display on SDL's dummy video driver, its
// 16-bit surface read back, and the frames it flipped (ShownFrames.h). The
// picture area is 256x128 at (32, 56); cell (x, y) is the 2x2 square at
// (32 + 2x, 56 + 2y).
#include <gtest/gtest.h>

#include <SDL.h>
#include <stdlib.h>

#include <algorithm>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "ShownFrames.h"
#include "TestSupport.h"
#include "host/Surroundings.h"
#include "video/Display.h"

namespace {

using Cell = std::pair<int, int>;  // (x, y)

constexpr int areaLeft = 32;
constexpr int areaTop = 56;
constexpr int areaWidth = 256;
constexpr int areaHeight = 128;

// The dummy driver unless the caller chose one, so that running the test
// binary by hand opens no real window either.
bool chooseDummyVideoDriver() { return ::setenv("SDL_VIDEODRIVER", "dummy", 0) == 0; }

// A machine wired to a freshly opened window; SDL ends with it.
struct Screen {
    bool driverChosen = chooseDummyVideoDriver();  // before the display starts SDL
    Machine machine;
    Display display{128, 64, 2, settleSdlBeforeInit()};

    Screen() { machine.cpu.attachDisplay(&display); }
    ~Screen() { SDL_Quit(); }

    SDL_Surface* surface() const { return display.surface(); }
    std::uint16_t colour(std::uint8_t r, std::uint8_t g, std::uint8_t b) const {
        return static_cast<std::uint16_t>(SDL_MapRGB(surface()->format, r, g, b));
    }
    std::uint16_t white() const { return colour(255, 255, 255); }
    std::uint16_t grey() const { return colour(30, 30, 30); }

    // The window as it should look: black, the picture area grey or not, and
    // a white square for every listed cell.
    SurfacePixels window(bool greyArea, const std::vector<Cell>& lit) const {
        SurfacePixels expected{320, 240, std::vector<std::uint16_t>(320 * 240, 0)};
        auto fill = [&expected](int left, int top, int width, int height, std::uint16_t colour) {
            for (int y = top; y < top + height; ++y) {
                for (int x = left; x < left + width; ++x) expected.pixels[y * expected.width + x] = colour;
            }
        };
        if (greyArea) fill(areaLeft, areaTop, areaWidth, areaHeight, grey());
        for (const Cell& c : lit) fill(areaLeft + 2 * c.first, areaTop + 2 * c.second, 2, 2, white());
        return expected;
    }

    // Screen pixels (x, y) to (x + width - 1, y + height - 1): '#' white,
    // '+' grey, '.' black, '?' anything else.
    std::string picture(const SurfacePixels& frame, int x, int y, int width, int height) const {
        std::string text;
        for (int row = y; row < y + height; ++row) {
            for (int column = x; column < x + width; ++column) {
                const std::uint16_t p = frame.at(column, row);
                text += p == white() ? '#' : p == grey() ? '+' : p == 0 ? '.' : '?';
            }
            text += '\n';
        }
        return text;
    }
};

// Empty when the frames are equal; otherwise how many pixels differ and the
// first of them.
std::string differences(const SurfacePixels& actual, const SurfacePixels& expected) {
    if (actual.width != expected.width || actual.height != expected.height) {
        return "size " + std::to_string(actual.width) + "x" + std::to_string(actual.height);
    }
    int count = 0;
    std::string first;
    for (int y = 0; y < actual.height; ++y) {
        for (int x = 0; x < actual.width; ++x) {
            if (actual.at(x, y) == expected.at(x, y)) continue;
            if (count++ == 0) {
                first = " first at (" + std::to_string(x) + ", " + std::to_string(y) + "): " +
                        std::to_string(actual.at(x, y)) + " instead of " + std::to_string(expected.at(x, y));
            }
        }
    }
    return count == 0 ? "" : std::to_string(count) + " pixels differ," + first;
}

}  // namespace

TEST(DisplayDrawing, DrawPixelFillsTheCellsSquareInThePictureArea) {
    struct Case {
        const char* name;
        int x, y;
        int windowX, windowY;  // one screen pixel above and left of the square
    };
    const Case cases[] = {
        {"cell (0, 0) is (32-33, 56-57)", 0, 0, 31, 55},
        {"cell (127, 63) is (286-287, 182-183)", 127, 63, 285, 181},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Screen s;
        ASSERT_TRUE(s.display.isOpen());
        s.display.drawPixel(c.x, c.y, 255, 255, 255);
        const SurfacePixels now = copyPixels(s.surface());
        EXPECT_EQ(s.picture(now, c.windowX, c.windowY, 4, 4), lines({"....",
                                                                      ".##.",
                                                                      ".##.",
                                                                      "...."}));
        EXPECT_EQ(differences(now, s.window(false, {{c.x, c.y}})), "");
    }
}

// present flips what was drawn and then paints the next frame's grey
// background; clear blackens the whole window without flipping.
TEST(DisplayDrawing, PresentShowsGreyAfterTheFirstFrameAndBlackAfterAClear) {
    Screen s;
    ASSERT_TRUE(s.display.isOpen());
    const int start = shownFrameCount();
    s.display.drawPixel(3, 3, 255, 255, 255);
    s.display.clear();
    EXPECT_EQ(shownFrameCount(), start) << "drawing and clearing flip nothing";

    s.display.present();
    EXPECT_EQ(differences(lastShownFrame(), s.window(false, {})), "") << "the first frame is black";
    s.display.present();
    EXPECT_EQ(differences(lastShownFrame(), s.window(true, {})), "") << "then the empty grey area";

    s.display.clear();
    EXPECT_EQ(differences(copyPixels(s.surface()), s.window(false, {})), "");
    s.display.present();
    EXPECT_EQ(differences(lastShownFrame(), s.window(false, {})), "") << "a clear makes the next frame black";
    s.display.present();
    EXPECT_EQ(differences(lastShownFrame(), s.window(true, {})), "") << "and grey comes back after it";
    EXPECT_EQ(shownFrameCount(), start + 4);
}

// Each Dxyn draws the whole frame buffer as white squares and presents it:
// over black the first time, over the grey of the previous frame later.
TEST(RenderToWindow, SpriteDrawsShowLitCellsOnBlackThenOnGrey) {
    Screen s;
    ASSERT_TRUE(s.display.isOpen());
    s.machine.memory.write(0x300, 0x80);
    s.machine.load({0x00, 0xFE,    // low resolution
                    0xA3, 0x00,    // I = 0x300: one pixel
                    0xD0, 0x01,    // at (0, 0): cells (0-1, 0-1)
                    0x00, 0xFF,    // high resolution
                    0x60, 0x7F,    // V0 = 127
                    0x61, 0x3F,    // V1 = 63
                    0xD0, 0x11});  // cell (127, 63)
    const int start = shownFrameCount();
    s.machine.run(3);
    ASSERT_EQ(shownFrameCount(), start + 1);
    EXPECT_EQ(differences(lastShownFrame(), s.window(false, {{0, 0}, {1, 0}, {0, 1}, {1, 1}})), "");
    EXPECT_EQ(s.picture(lastShownFrame(), 31, 55, 6, 6), lines({"......",
                                                                ".####.",
                                                                ".####.",
                                                                ".####.",
                                                                ".####.",
                                                                "......"}));
    EXPECT_EQ(differences(copyPixels(s.surface()), s.window(true, {})), "") << "ready for the next frame";

    s.machine.run(4);
    ASSERT_EQ(shownFrameCount(), start + 2);
    EXPECT_EQ(differences(lastShownFrame(), s.window(true, {{0, 0}, {1, 0}, {0, 1}, {1, 1}, {127, 63}})), "");
    EXPECT_EQ(s.picture(lastShownFrame(), 284, 180, 5, 5), lines({"++++.",
                                                                  "++++.",
                                                                  "++##.",
                                                                  "++##.",
                                                                  "....."}));
}

// The frame scan passes over dark cells many at a time, so a lit cell must be
// found wherever it lies among them: each column on its own (in the last row),
// each row on its own (in the last column), and pairs at the ends of a row, of
// two neighbouring groups of eight and of the whole picture.
TEST(RenderToWindow, EveryLitCellIsFoundAmongDarkOnes) {
    struct Case {
        std::string name;
        std::vector<Cell> lit;
    };
    std::vector<Case> cases;
    for (int x = 0; x < frameWidth; ++x) cases.push_back({"column " + std::to_string(x), {{x, frameHeight - 1}}});
    for (int y = 0; y < frameHeight; ++y) cases.push_back({"row " + std::to_string(y), {{frameWidth - 1, y}}});
    cases.push_back({"both ends of a row", {{0, 5}, {127, 5}}});
    cases.push_back({"the edges of two groups", {{7, 9}, {8, 9}}});
    cases.push_back({"the first and the last cell", {{0, 0}, {127, 63}}});

    Screen s;
    ASSERT_TRUE(s.display.isOpen());
    s.machine.cpu.render();  // from now on every frame is on grey
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::fill(std::begin(s.machine.cpu.frameBuffer), std::end(s.machine.cpu.frameBuffer), 0);
        for (const Cell& cell : c.lit) s.machine.cpu.frameBuffer[cell.second * frameWidth + cell.first] = 1;
        s.machine.cpu.render();
        EXPECT_EQ(differences(lastShownFrame(), s.window(true, c.lit)), "");
    }
}

// 00E0 blackens the window at once but shows nothing; the window keeps its
// last frame until the next Dxyn, which shows what was drawn since, on black.
TEST(RenderToWindow, ClearScreenBlackensTheWindowUntilTheNextDraw) {
    Screen s;
    ASSERT_TRUE(s.display.isOpen());
    s.machine.memory.write(0x300, 0x80);
    s.machine.load({0x00, 0xFF,    // high resolution
                    0xA3, 0x00,    // I = 0x300: one cell
                    0xD0, 0x11,    // at (V0, V1) = (0, 0)
                    0x60, 0x05,    // V0 = 5
                    0xD0, 0x11,    // at (5, 0)
                    0x00, 0xE0,    // clear
                    0xD0, 0x11,    // at (5, 0) again
                    0xD0, 0x10});  // zero rows: shows the frame buffer as it is
    s.machine.run(5);
    EXPECT_EQ(differences(lastShownFrame(), s.window(true, {{0, 0}, {5, 0}})), "");
    const int before = shownFrameCount();

    s.machine.run(1);
    EXPECT_EQ(shownFrameCount(), before);
    EXPECT_EQ(differences(copyPixels(s.surface()), s.window(false, {})), "");

    s.machine.run(1);
    EXPECT_EQ(differences(lastShownFrame(), s.window(false, {{5, 0}})), "");
    s.machine.run(1);
    EXPECT_EQ(shownFrameCount(), before + 2);
    EXPECT_EQ(differences(lastShownFrame(), s.window(true, {{5, 0}})), "");
}

// Scrolls and resolution switches change the frame buffer only; the next
// sprite draw, even one of zero rows, shows the combined result.
TEST(RenderToWindow, ScrollsAndSwitchesWaitForTheNextDraw) {
    Screen s;
    ASSERT_TRUE(s.display.isOpen());
    s.machine.memory.write(0x300, 0x80);
    s.machine.load({0x00, 0xFF,    // high resolution
                    0xA3, 0x00,    // I = 0x300: one cell
                    0xD0, 0x01,    // at (0, 0)
                    0x00, 0xFB,    // right by 4: (4, 0)
                    0x00, 0xC1,    // down by 1: (4, 1)
                    0x00, 0xFE,    // low resolution
                    0x00, 0xFF,    // high resolution
                    0xD0, 0x00});  // zero rows
    s.machine.run(3);
    const int before = shownFrameCount();
    const SurfacePixels afterFrame = copyPixels(s.surface());
    s.machine.run(4);
    EXPECT_EQ(shownFrameCount(), before);
    EXPECT_EQ(differences(copyPixels(s.surface()), afterFrame), "");

    s.machine.run(1);
    EXPECT_EQ(shownFrameCount(), before + 1);
    EXPECT_EQ(differences(lastShownFrame(), s.window(true, {{4, 1}})), "");
}
