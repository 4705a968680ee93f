// The held key: presses and releases through Cpu::setKey, what the
// skip-if-key instructions see of it, and the whole road from SDL's event
// queue to a skip.
#include <gtest/gtest.h>

#include <SDL.h>
#include <stdlib.h>

#include <climits>
#include <optional>
#include <vector>

#include "TestSupport.h"
#include "app/EventDispatch.h"

namespace {

// Joystick buttons 0 and 1 give keys 5 and 8; 17, the last entry, gives 3.
void mapSomeButtons(Cpu& cpu) {
    cpu.keyMap[0] = 0x5;
    cpu.keyMap[1] = 0x8;
    cpu.keyMap[17] = 0x3;
}

// Runs the one instruction at 0x300 and tells whether it skipped the next.
bool skips(Machine& m, std::uint8_t high, std::uint8_t low) {
    m.memory.write(0x300, high);
    m.memory.write(0x301, low);
    m.cpu.PC.set(0x300);
    m.cpu.step();
    return m.cpu.PC.get() == 0x304;
}

}  // namespace

TEST(Keys, LatestInputDecidesTheHeldKey) {
    struct Case {
        const char* name;
        std::vector<int> codes;      // handed to setKey in this order
        std::vector<int> heldAfter;  // currentKey after each
    };
    const Case cases[] = {
        {"press, second press while held, release", {0, 1, -1}, {0x5, 0x8, NoKey}},
        {"an unmapped press holds nothing", {0, 2}, {0x5, NoKey}},
        {"the last entry", {17}, {0x3}},
        {"codes beyond the map are unmapped presses", {1, 18, 1, INT_MAX, 1, -2, 1, INT_MIN}, {0x8, NoKey, 0x8, NoKey, 0x8, NoKey, 0x8, NoKey}},
        {"a release without a press", {-1}, {NoKey}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Cpu cpu;
        mapSomeButtons(cpu);
        for (std::size_t k = 0; k < c.codes.size(); ++k) {
            cpu.setKey(c.codes[k]);
            EXPECT_EQ(static_cast<int>(cpu.currentKey), c.heldAfter[k]) << "after code " << c.codes[k];
        }
        EXPECT_EQ(cpu.keyMap[0], 0x5) << "setKey never writes the key map";
    }
}

TEST(Keys, SkipIfKeySeesTheKeyHeldWhenItRuns) {
    Machine m;
    mapSomeButtons(m.cpu);
    m.cpu.V[0].set(0x5);
    m.cpu.V[1].set(0xFF);
    struct Step {
        const char* name;
        std::optional<int> code;  // handed to setKey before the instruction
        std::uint8_t high, low;
        bool skips;
    };
    const Step steps[] = {
        {"press button 0: key 5", 0, 0xE0, 0x9E, true},     // skip if key V0 held
        {"key 5 still held", {}, 0xE0, 0xA1, false},         // skip if key V0 not held
        {"press button 1: key 8", 1, 0xE0, 0x9E, false},
        {"key 8 is not key 5", {}, 0xE0, 0xA1, true},
        {"release", -1, 0xE0, 0x9E, false},
        {"no key held reads as 0xFF", {}, 0xE1, 0x9E, true},  // skip if key V1 held
        {"press button 0 again", 0, 0xE0, 0xA1, false},
        {"an unmapped press", 2, 0xE0, 0xA1, true},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.name);
        if (s.code) m.cpu.setKey(*s.code);
        EXPECT_EQ(skips(m, s.high, s.low), s.skips);
    }
}

// Events go through SDL's own queue and the driver's dispatch, as in the main loop.
TEST(Keys, EventsReachTheSkipIfKeyInstructions) {
    ::setenv("SDL_VIDEODRIVER", "dummy", 0);
    ASSERT_EQ(SDL_Init(SDL_INIT_VIDEO), 0) << SDL_GetError();
    Machine m;
    m.cpu.keyMap[13] = 0xA;  // the return key, or joystick button 13
    m.cpu.keyMap[4] = 0x7;   // joystick button 4
    m.cpu.V[0].set(0xA);
    m.cpu.V[1].set(0x7);


    pushInputEvent(SDL_KEYDOWN, SDLK_RETURN);
    EXPECT_FALSE(drainEvents(m.cpu));
    EXPECT_TRUE(skips(m, 0xE0, 0x9E));   // skip if key V0 (0xA) held
    pushInputEvent(SDL_KEYUP, SDLK_RETURN);
    EXPECT_FALSE(drainEvents(m.cpu));
    EXPECT_FALSE(skips(m, 0xE0, 0x9E));

    pushInputEvent(SDL_JOYBUTTONDOWN, 4);
    EXPECT_FALSE(drainEvents(m.cpu));
    EXPECT_TRUE(skips(m, 0xE1, 0x9E));   // skip if key V1 (0x7) held
    pushInputEvent(SDL_KEYUP, SDLK_a);              // any release clears the held key
    EXPECT_FALSE(drainEvents(m.cpu));
    EXPECT_TRUE(skips(m, 0xE1, 0xA1));   // skip if key V1 not held

    // A press and its release between two instructions: the machine never sees it.
    pushInputEvent(SDL_JOYBUTTONDOWN, 4);
    pushInputEvent(SDL_JOYBUTTONUP, 4);
    EXPECT_FALSE(drainEvents(m.cpu));
    EXPECT_FALSE(skips(m, 0xE1, 0x9E));
    EXPECT_EQ(m.cpu.currentKey, NoKey);

    SDL_Quit();
}
