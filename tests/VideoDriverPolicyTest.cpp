// Which video driver SDL chose the program accepts: one that shows nothing
// only when the user named it, and the terminal driver only where it can
// draw on a terminal. The real start without a display is checked on the
// built program (tests/program/CarelessStartTest.cpp, tests/program/NoDisplayTest.cpp).
#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

#include "ScopedEnvironment.h"

#include "host/VideoDriverPolicy.h"

TEST(VideoDriverPolicy, SdlVideoDriverNamesADriverInItsListWhateverTheCase) {
    EXPECT_TRUE(namesVideoDriver("offscreen", "offscreen"));
    EXPECT_TRUE(namesVideoDriver("x11,OFFSCREEN", "offscreen"));
    EXPECT_TRUE(namesVideoDriver("Caca", "caca"));
    EXPECT_FALSE(namesVideoDriver("", "caca"));
    EXPECT_FALSE(namesVideoDriver("cacax", "caca"));
    EXPECT_FALSE(namesVideoDriver("x11,,fbcon", "caca"));
}

TEST(VideoDriverPolicy, ADriverThatShowsNothingIsRefusedUnlessNamed) {
    const std::string pipedOutput = "No display: the caca video driver draws into standard output, which is no "
                                    "terminal (SDL_VIDEODRIVER=caca draws there all the same)";
    const std::string noTerm = "No display: the caca video driver needs a terminal type, and TERM is unset";
    const std::string bogusTerm = "No display: the caca video driver needs a terminal type, and the system has no "
                                  "description of TERM=bogus";
    const std::string background = "No display: the caca video driver draws on the terminal of standard output, "
                                   "and this process runs in the background there";
    const std::string offscreen = "No display: SDL chose its offscreen video driver, which shows nothing "
                                  "(SDL_VIDEODRIVER=offscreen runs on it all the same)";
    const std::string xDisplay = "No display: SDL could not open the X display :99 that DISPLAY names";
    const struct {
        const char* name;
        std::string driver;
        // named, output a terminal, in its foreground, TERM, TERM described, CACA_DRIVER set, DISPLAY
        VideoDriverSurroundings surroundings;
        bool cacaDrawsNothing;
        std::string refusal;
    } cases[] = {
        {"x11", "x11", {"", false, false, "xterm", true, false, ":0"}, true, ""},
        {"fbcon without TERM", "fbcon", {"", false, false, "", false, false, ""}, true, ""},
        {"offscreen, unnamed", "offscreen", {"", true, true, "xterm", true, false, ""}, false, offscreen},
        {"offscreen, named", "offscreen", {"x11,offscreen", false, false, "xterm", true, false, ""}, true, ""},
        {"dummy, unnamed", "dummy", {"", true, true, "xterm", true, false, ""},
         false, "No display: SDL chose its dummy video driver, which shows nothing (SDL_VIDEODRIVER=dummy runs on it "
                "all the same)"},
        {"dummy, named", "dummy", {"dummy", false, false, "xterm", true, false, ""}, true, ""},
        {"caca into a pipe", "caca", {"", false, false, "xterm", true, false, ""}, true, pipedOutput},
        {"caca on a terminal", "caca", {"", true, true, "xterm", true, false, ""}, false, ""},
        {"caca named, into a pipe", "caca", {"caca", false, false, "xterm", true, false, ""}, false, ""},
        {"caca on a terminal without TERM", "caca", {"", true, true, "", false, false, ""}, true, noTerm},
        {"caca named without TERM", "caca", {"caca", true, true, "", false, false, ""}, true, noTerm},
        {"caca on the user's own libcaca output", "caca", {"", false, false, "", false, true, ""}, false, ""},
        // ncurses would end the process: as if TERM were unset.
        {"caca on a terminal of an undescribed type", "caca", {"", true, true, "bogus", false, false, ""},
         true, bogusTerm},
        {"caca named on a terminal of an undescribed type", "caca", {"caca", true, true, "bogus", false, false, ""},
         true, bogusTerm},
        {"an undescribed type is quoted", "caca", {"", true, true, "bog\nus", false, false, ""}, true,
         "No display: the caca video driver needs a terminal type, and the system has no description of "
         "TERM='bog'$'\\n''us'"},
        // A background job would stop at ncurses' first change of the
        // terminal's mode.
        {"caca from a background job", "caca", {"", true, false, "xterm", true, false, ""}, true, background},
        {"caca named from a background job", "caca", {"caca", true, false, "xterm", true, false, ""}, false, ""},
        // DISPLAY set: x11 came first and could not open it.
        {"caca into a pipe past X", "caca", {"", false, false, "xterm", true, false, ":99"}, true, xDisplay},
        {"caca without TERM past X", "caca", {"", false, false, "", false, false, ":99"}, true, xDisplay},
        {"caca from a background job past X", "caca", {"", true, false, "xterm", true, false, ":99"}, true, xDisplay},
        {"offscreen past X", "offscreen", {"", false, false, "xterm", true, false, ":99"}, true, xDisplay},
        {"a display name is quoted", "offscreen", {"", false, false, "xterm", true, false, ":9\x1b[2J"}, true,
         "No display: SDL could not open the X display ':9'$'\\033''[2J' that DISPLAY names"},
        {"caca on a terminal past X draws", "caca", {"", true, true, "xterm", true, false, ":99"}, false, ""},
        {"caca named without TERM, DISPLAY set", "caca", {"caca", true, true, "", false, false, ":99"}, true, noTerm},
        {"offscreen named, DISPLAY set", "offscreen", {"offscreen", false, false, "xterm", true, false, ":99"},
         true, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(terminalDriverDrawsNothing(c.surroundings), c.cacaDrawsNothing);
        EXPECT_EQ(refusalOfVideoDriver(c.driver, c.surroundings), c.refusal);
    }
}

// The variables that choose a driver, as the program leaves them before
// SDL starts. libcaca reads an empty CACA_DRIVER as unset: the program puts
// its null output there as where it is unset. sdl12-compat reads an empty
// SDL_VIDEODRIVER as unset, classic SDL as a driver's name that it does not
// have: the program unsets it, so that both SDLs choose as when it is unset.
// A driver the user named stays. The same on either SDL 1.2.
TEST(VideoDriverPolicy, AnEmptyVariableCountsAsUnset) {
    const struct {
        const char* name;
        const char* variable;
        const char* value;  // null: unset
        std::optional<std::string> expected;
    } cases[] = {
        {"CACA_DRIVER unset", "CACA_DRIVER", nullptr, "null"},
        {"CACA_DRIVER empty", "CACA_DRIVER", "", "null"},
        {"CACA_DRIVER naming a driver", "CACA_DRIVER", "ncurses", "ncurses"},
        {"SDL_VIDEODRIVER unset", "SDL_VIDEODRIVER", nullptr, std::nullopt},
        {"SDL_VIDEODRIVER empty", "SDL_VIDEODRIVER", "", std::nullopt},
        {"SDL_VIDEODRIVER naming a driver", "SDL_VIDEODRIVER", "x11", "x11"},
    };
    for (const bool compatibilityLayer : {false, true}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (compatibilityLayer ? ", sdl12-compat" : ", classic SDL"));
            ScopedEnvironment environment;
            environment.clear("TERM");  // caca cannot draw, whatever standard output is
            environment.clear("CACA_DRIVER");
            environment.clear("SDL_VIDEODRIVER");
            if (c.value != nullptr) environment.set(c.variable, c.value);
            const VideoDriverSurroundings surroundings = settleVideoDriverBeforeInit(compatibilityLayer);
            EXPECT_EQ(environmentValue(c.variable), c.expected);
            EXPECT_EQ(surroundings.cacaOutputChosen, environmentValue("CACA_DRIVER") != "null");
            EXPECT_EQ(surroundings.namedDrivers, environmentValue("SDL_VIDEODRIVER").value_or(""));
        }
    }
}

// Classic SDL on a Wayland session without X: a driver it fell to is refused
// with the reason that matters, and one that draws is left alone.
TEST(VideoDriverPolicy, ARefusalOnlyForWantOfAWaylandDriverSaysSo) {
    const std::string noWayland = "No display: this SDL 1.2 has no Wayland driver, and WAYLAND_DISPLAY is the only "
                                  "display set (sdl12-compat draws on Wayland)";
    const struct {
        const char* name;
        std::string driver;
        // named, output a terminal, in its foreground, TERM, TERM described, CACA_DRIVER set, DISPLAY, only Wayland
        VideoDriverSurroundings surroundings;
        std::string refusal;
    } cases[] = {
        {"caca without TERM", "caca", {"", false, false, "", false, false, "", true}, noWayland},
        {"caca into a pipe", "caca", {"", false, false, "xterm", true, false, "", true}, noWayland},
        {"dummy, unnamed", "dummy", {"", false, false, "xterm", true, false, "", true}, noWayland},
        {"caca on a terminal", "caca", {"", true, true, "xterm", true, false, "", true}, ""},
        {"dummy, named", "dummy", {"dummy", false, false, "xterm", true, false, "", true}, ""},
        // Named, it was no fall: the driver's own need is the reason.
        {"caca named without TERM", "caca", {"caca", true, true, "", false, false, "", true},
         "No display: the caca video driver needs a terminal type, and TERM is unset"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(refusalOfVideoDriver(c.driver, c.surroundings), c.refusal);
    }
}
