// Which video driver SDL chose the program accepts: one that shows nothing
// only when the user named it, and the terminal driver only where it can
// draw on a terminal. The real start without a display is checked on the
// built program (tests/program/CarelessStartTest.cpp).
#include <gtest/gtest.h>

#include <string>

#include "video/VideoDriverPolicy.h"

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
    const std::string offscreen = "No display: SDL chose its offscreen video driver, which shows nothing "
                                  "(SDL_VIDEODRIVER=offscreen runs on it all the same)";
    const struct {
        const char* name;
        std::string driver;
        VideoDriverSurroundings surroundings;  // named, output a terminal, TERM set, CACA_DRIVER set
        bool cacaDrawsNothing;
        std::string refusal;
    } cases[] = {
        {"x11", "x11", {"", false, true, false}, true, ""},
        {"fbcon without TERM", "fbcon", {"", false, false, false}, true, ""},
        {"offscreen, unnamed", "offscreen", {"", true, true, false}, false, offscreen},
        {"offscreen, named", "offscreen", {"x11,offscreen", false, true, false}, true, ""},
        {"dummy, unnamed", "dummy", {"", true, true, false},
         false, "No display: SDL chose its dummy video driver, which shows nothing (SDL_VIDEODRIVER=dummy runs on it "
                "all the same)"},
        {"dummy, named", "dummy", {"dummy", false, true, false}, true, ""},
        {"caca into a pipe", "caca", {"", false, true, false}, true, pipedOutput},
        {"caca on a terminal", "caca", {"", true, true, false}, false, ""},
        {"caca named, into a pipe", "caca", {"caca", false, true, false}, false, ""},
        {"caca on a terminal without TERM", "caca", {"", true, false, false}, true, noTerm},
        {"caca named without TERM", "caca", {"caca", true, false, false}, true, noTerm},
        {"caca on the user's own libcaca output", "caca", {"", false, false, true}, false, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(terminalDriverDrawsNothing(c.surroundings), c.cacaDrawsNothing);
        EXPECT_EQ(refusalOfVideoDriver(c.driver, c.surroundings), c.refusal);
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
        VideoDriverSurroundings surroundings;  // named, output a terminal, TERM set, CACA_DRIVER set, only Wayland
        std::string refusal;
    } cases[] = {
        {"caca without TERM", "caca", {"", false, false, false, true}, noWayland},
        {"caca into a pipe", "caca", {"", false, true, false, true}, noWayland},
        {"dummy, unnamed", "dummy", {"", false, true, false, true}, noWayland},
        {"caca on a terminal", "caca", {"", true, true, false, true}, ""},
        {"dummy, named", "dummy", {"dummy", false, true, false, true}, ""},
        // Named, it was no fall: the driver's own need is the reason.
        {"caca named without TERM", "caca", {"caca", true, false, false, true},
         "No display: the caca video driver needs a terminal type, and TERM is unset"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(refusalOfVideoDriver(c.driver, c.surroundings), c.refusal);
    }
}
