// Input events through SDL's own queue: presses reach the machine as their
// key symbol or button number, releases as "no key", and the two quit inputs
// stop the drain with the rest of the queue untouched.
#include <gtest/gtest.h>

#include <SDL.h>
#include <stdlib.h>

#include "TestSupport.h"
#include "app/EventDispatch.h"
#include "machine/Cpu.h"

namespace {

class EventDispatchTest : public ::testing::Test {
protected:
    void SetUp() override {
        ::setenv("SDL_VIDEODRIVER", "dummy", 1);
        ASSERT_EQ(SDL_Init(SDL_INIT_VIDEO), 0) << SDL_GetError();
        SDL_Event stale;
        while (SDL_PollEvent(&stale)) {
        }
        // Input code c produces key value 0x20 + c, so every press shows
        // which code arrived.
        for (int code = 0; code < inputCodeCount; ++code) cpu.keyMap[code] = static_cast<std::uint8_t>(0x20 + code);
    }
    void TearDown() override { SDL_Quit(); }

    Cpu cpu;
};

}  // namespace

TEST_F(EventDispatchTest, PressesReachTheMachineWithTheirCode) {
    struct Case {
        const char* name;
        Uint8 type;
        int code;
        std::uint8_t currentKey;
    };
    const Case cases[] = {
        {"key symbol 4", SDL_KEYDOWN, 4, 0x24},
        {"a key SDL has no symbol for is no input code 0", SDL_KEYDOWN, SDLK_UNKNOWN, NoKey},
        {"key symbol 11 is no quit", SDL_KEYDOWN, 11, 0x2B},
        {"key 'a' is outside the map", SDL_KEYDOWN, SDLK_a, NoKey},
        {"button 0", SDL_JOYBUTTONDOWN, 0, 0x20},
        {"button 17, the last one", SDL_JOYBUTTONDOWN, 17, 0x31},
        {"button 27 is no quit", SDL_JOYBUTTONDOWN, 27, NoKey},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        cpu.currentKey = 0x77;
        pushInputEvent(c.type, c.code);
        EXPECT_FALSE(drainEvents(cpu));
        EXPECT_EQ(cpu.currentKey, c.currentKey);
    }
}

TEST_F(EventDispatchTest, AnyReleaseLeavesNoKeyHeldEvenWithAnotherStillDown) {
    for (const Uint8 release : {Uint8{SDL_KEYUP}, Uint8{SDL_JOYBUTTONUP}}) {
        SCOPED_TRACE(static_cast<int>(release));
        pushInputEvent(SDL_KEYDOWN, 3);
        pushInputEvent(SDL_JOYBUTTONDOWN, 5);
        ASSERT_FALSE(drainEvents(cpu));
        ASSERT_EQ(cpu.currentKey, 0x25);
        pushInputEvent(release, 3);  // the key pressed first, while button 5 is still down
        EXPECT_FALSE(drainEvents(cpu));
        EXPECT_EQ(cpu.currentKey, NoKey);
    }
}

TEST_F(EventDispatchTest, EscapeAndButton11QuitLeavingLaterEventsQueued) {
    struct Case {
        const char* name;
        Uint8 type;
        int code;
    };
    const Case cases[] = {{"escape", SDL_KEYDOWN, SDLK_ESCAPE}, {"button 11", SDL_JOYBUTTONDOWN, 11}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        cpu.currentKey = 0x77;
        pushInputEvent(c.type, c.code);
        pushInputEvent(SDL_KEYDOWN, 4);
        EXPECT_TRUE(drainEvents(cpu));
        EXPECT_EQ(cpu.currentKey, 0x77);  // neither the quit input nor the press behind it reached the machine

        SDL_Event next;
        ASSERT_EQ(SDL_PollEvent(&next), 1);
        EXPECT_EQ(next.type, SDL_KEYDOWN);
        EXPECT_EQ(next.key.keysym.sym, 4);
    }
}

TEST_F(EventDispatchTest, AWindowCloseRequestIsIgnored) {
    pushInputEvent(SDL_QUIT, 0);
    pushInputEvent(SDL_KEYDOWN, 2);
    EXPECT_FALSE(drainEvents(cpu));
    EXPECT_EQ(cpu.currentKey, 0x22);
}
