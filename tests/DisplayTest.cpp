// The window as pixels: squares of cells in the picture area, the grey
// repaint after each frame, the black of a clear, and single pixels stored
// into surfaces of every pixel size SDL makes.
//
// A failed surface lock is not exercised: SDL only asks the video driver to
// lock hardware or asynchronous-blit surfaces, and the dummy driver's lock
// always succeeds, so no real surface here can refuse a lock.
#include <gtest/gtest.h>

#include <SDL.h>
#include <stdlib.h>

#include <cstring>
#include <functional>
#include <vector>

#include "host/Surroundings.h"
#include "video/Display.h"

namespace {

Uint16 pixel16(const SDL_Surface* s, int x, int y) {
    Uint16 value;
    std::memcpy(&value, static_cast<const Uint8*>(s->pixels) + y * s->pitch + 2 * x, sizeof value);
    return value;
}

// Every pixel of the 16-bit surface against the expected value; reports the
// first few that differ.
void expectScreen(const SDL_Surface* s, const std::function<Uint16(int, int)>& expected) {
    int wrong = 0;
    for (int y = 0; y < s->h; ++y) {
        for (int x = 0; x < s->w; ++x) {
            const Uint16 want = expected(x, y);
            if (pixel16(s, x, y) != want && ++wrong <= 5) {
                ADD_FAILURE() << "pixel (" << x << ", " << y << ") is " << std::hex << pixel16(s, x, y)
                              << ", expected " << want;
            }
        }
    }
    EXPECT_EQ(wrong, 0) << "pixels differ";
}

bool inside(int x, int y, int left, int top, int width, int height) {
    return x >= left && x < left + width && y >= top && y < top + height;
}

class ScreenTest : public ::testing::Test {
protected:
    void SetUp() override { ::setenv("SDL_VIDEODRIVER", "dummy", 1); }
    void TearDown() override { SDL_Quit(); }

    // The 320x240x16 window, checked before anything is drawn on it.
    SDL_Surface* open(Display& display) {
        SDL_Surface* s = display.surface();
        if (s == nullptr) return nullptr;
        EXPECT_EQ(s->w, 320);
        EXPECT_EQ(s->h, 240);
        EXPECT_EQ(s->format->BitsPerPixel, 16);
        expectScreen(s, [](int, int) { return Uint16{0}; });
        return s;
    }
};

}  // namespace

TEST_F(ScreenTest, CornerCellsAreSquaresAtTheEdgesOfThePictureArea) {
    Display display(128, 64, 2, settleSdlBeforeInit());
    SDL_Surface* s = open(display);
    ASSERT_NE(s, nullptr);
    display.drawPixel(0, 0, 255, 255, 255);
    display.drawPixel(127, 63, 255, 255, 255);
    const Uint16 white = SDL_MapRGB(s->format, 255, 255, 255);
    expectScreen(s, [&](int x, int y) {
        return inside(x, y, 32, 56, 2, 2) || inside(x, y, 286, 182, 2, 2) ? white : Uint16{0};
    });
}

TEST_F(ScreenTest, AtScaleOneACellIsThePixelOfTheSameCoordinates) {
    Display display(128, 64, 1, settleSdlBeforeInit());
    SDL_Surface* s = open(display);
    ASSERT_NE(s, nullptr);
    display.drawPixel(5, 7, 0x12, 0x34, 0x56);
    const Uint16 colour = SDL_MapRGB(s->format, 0x12, 0x34, 0x56);
    ASSERT_NE(colour, 0);
    expectScreen(s, [&](int x, int y) { return x == 5 && y == 7 ? colour : Uint16{0}; });
}

TEST_F(ScreenTest, PresentRepaintsThePictureAreaGreyAndClearBlackensAll) {
    Display display(128, 64, 2, settleSdlBeforeInit());
    SDL_Surface* s = open(display);
    ASSERT_NE(s, nullptr);
    const Uint16 grey = SDL_MapRGB(s->format, 30, 30, 30);
    const auto greyArea = [&](int x, int y) { return inside(x, y, 32, 56, 256, 128) ? grey : Uint16{0}; };

    const Uint16 white = SDL_MapRGB(s->format, 255, 255, 255);
    const auto squareOn = [&](const std::function<Uint16(int, int)>& background) {
        return [&, background](int x, int y) { return inside(x, y, 52, 76, 2, 2) ? white : background(x, y); };
    };
    const auto black = [](int, int) { return Uint16{0}; };

    // The dummy driver shows nothing, so what a flip would show is checked
    // as the surface just before present.
    display.drawPixel(10, 10, 255, 255, 255);
    expectScreen(s, squareOn(black));  // the first frame: on black
    display.present();                 // the next frame starts on grey
    expectScreen(s, greyArea);

    display.present();  // a frame with nothing drawn leaves the same grey area
    expectScreen(s, greyArea);
    display.drawPixel(10, 10, 255, 255, 255);
    expectScreen(s, squareOn(greyArea));

    display.clear();
    expectScreen(s, black);
    display.drawPixel(10, 10, 255, 255, 255);
    expectScreen(s, squareOn(black));  // the first frame after a clear: on black again
    display.present();
    expectScreen(s, greyArea);
}

namespace {

std::vector<Uint8> nativeBytes(Uint32 value, int size) {
    std::vector<Uint8> bytes(size);
    if (size == 2) {
        const Uint16 unit = static_cast<Uint16>(value);
        std::memcpy(bytes.data(), &unit, 2);
    } else {
        std::memcpy(bytes.data(), &value, size);
    }
    return bytes;
}

std::vector<Uint8> surfaceBytes(const SDL_Surface* s, const void* pixels) {
    const Uint8* p = static_cast<const Uint8*>(pixels);
    return std::vector<Uint8>(p, p + s->h * s->pitch);
}

std::vector<Uint8> surfaceBytes(const SDL_Surface* s) { return surfaceBytes(s, s->pixels); }

// Frees a surface that was given an offset, even one left locked.
void freeLockable(SDL_Surface* s) {
    while (s->locked != 0) SDL_UnlockSurface(s);
    s->offset = 0;
    SDL_FreeSurface(s);
}

// A 5x3 surface: 5 pixels make a row of odd byte length, so a row stride
// that ignores the pitch lands elsewhere.
SDL_Surface* makeSurface(int depth, Uint32 rMask, Uint32 gMask, Uint32 bMask) {
    SDL_Surface* s = SDL_CreateRGBSurface(SDL_SWSURFACE, 5, 3, depth, rMask, gMask, bMask, 0);
    if (s != nullptr) std::memset(s->pixels, 0, s->h * s->pitch);
    return s;
}

}  // namespace

TEST(PutPixel, StoresTheColourInEachPixelSize) {
    struct Case {
        const char* name;
        int depth;
        Uint32 rMask, gMask, bMask;
        Uint8 r, g, b;
        std::vector<Uint8> stored;
    };
    const Case cases[] = {
        {"1 byte, 3-3-2 palette", 8, 0xE0, 0x1C, 0x03, 0xFF, 0x00, 0xFF, {0xE3}},
        {"2 bytes, 5-6-5", 16, 0xF800, 0x07E0, 0x001F, 0x12, 0x34, 0x56, nativeBytes(0x11AA, 2)},
        {"3 bytes, lowest byte first", 24, 0xFF0000, 0x00FF00, 0x0000FF, 0x12, 0x34, 0x56, {0x56, 0x34, 0x12}},
        {"4 bytes", 32, 0xFF0000, 0x00FF00, 0x0000FF, 0x12, 0x34, 0x56, nativeBytes(0x123456, 4)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SDL_Surface* s = makeSurface(c.depth, c.rMask, c.gMask, c.bMask);
        ASSERT_NE(s, nullptr) << SDL_GetError();
        const int size = s->format->BytesPerPixel;
        ASSERT_EQ(size, static_cast<int>(c.stored.size()));
        if (size < 4) {
            ASSERT_NE(s->pitch, 5 * size);  // rows are padded to 4 bytes
        }

        Display(s, 1).putPixel(2, 1, c.r, c.g, c.b);

        std::vector<Uint8> expected(s->h * s->pitch, 0);
        std::copy(c.stored.begin(), c.stored.end(), expected.begin() + s->pitch + 2 * size);
        EXPECT_EQ(surfaceBytes(s), expected);
        SDL_FreeSurface(s);
    }
}

// A colour-keyed surface with RLE acceleration needs a lock for direct access
// once a blit has encoded it: classic SDL then keeps its pixels only in the
// encoded form (the pixel pointer is null), the lock decodes them for the
// write and the unlock encodes them again. sdl12-compat's surfaces never
// need a lock (SDL_MUSTLOCK is false there) and the pixel is stored straight.
// On either, what counts is that the pixel shows in the surface's next blit.
TEST(PutPixel, APixelPutOnASurfaceThatNeedsALockShowsInItsNextBlit) {
    SDL_Surface* s = makeSurface(16, 0xF800, 0x07E0, 0x001F);
    ASSERT_NE(s, nullptr) << SDL_GetError();
    constexpr Uint32 transparent = 0x0001;  // a colour key no pixel here has
    ASSERT_EQ(SDL_SetColorKey(s, SDL_SRCCOLORKEY | SDL_RLEACCEL, transparent), 0) << SDL_GetError();
    SDL_Surface* shown = makeSurface(16, 0xF800, 0x07E0, 0x001F);
    ASSERT_NE(shown, nullptr) << SDL_GetError();
    ASSERT_EQ(SDL_BlitSurface(s, nullptr, shown, nullptr), 0) << SDL_GetError();  // encodes s

    Display(s, 1).putPixel(2, 1, 0xFF, 0xFF, 0xFF);
    EXPECT_EQ(s->locked, 0u);

    ASSERT_EQ(SDL_FillRect(shown, nullptr, 0x1234), 0);  // what a blit that drew nothing would leave
    ASSERT_EQ(SDL_BlitSurface(s, nullptr, shown, nullptr), 0) << SDL_GetError();
    std::vector<Uint8> expected(shown->h * shown->pitch, 0);
    expected[shown->pitch + 4] = 0xFF;
    expected[shown->pitch + 5] = 0xFF;
    EXPECT_EQ(surfaceBytes(shown), expected);
    SDL_FreeSurface(shown);
    SDL_FreeSurface(s);
}

// A non-zero offset is the other thing that makes SDL_MUSTLOCK ask for a
// lock, and it is the one that can be set on a surface of a made-up pixel
// size: the lock is taken and given back, and nothing is stored.
TEST(PutPixel, StoresNothingForAnotherPixelSizeAndStillBalancesTheLock) {
    for (const Uint8 unusual : {Uint8{0}, Uint8{5}}) {
        SCOPED_TRACE(static_cast<int>(unusual));
        SDL_Surface* s = makeSurface(32, 0xFF0000, 0x00FF00, 0x0000FF);
        ASSERT_NE(s, nullptr) << SDL_GetError();
        void* const pixels = s->pixels;
        s->offset = s->pitch;
        const Uint8 realSize = s->format->BytesPerPixel;
        s->format->BytesPerPixel = unusual;

        Display(s, 1).putPixel(1, 0, 0xFF, 0xFF, 0xFF);

        s->format->BytesPerPixel = realSize;
        EXPECT_EQ(s->locked, 0u);
        EXPECT_EQ(s->pixels, pixels);
        EXPECT_EQ(surfaceBytes(s, pixels), std::vector<Uint8>(s->h * s->pitch, 0));
        freeLockable(s);
    }
}
