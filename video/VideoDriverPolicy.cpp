/*
 * Judges whether the video driver SDL chose can show the user anything, and words the refusal if
 * not. settleVideoDriverBeforeInit records the environment before SDL starts, and
 * refusalOfVideoDriver later holds the driver's name against that record; an empty string means
 * accepted. Naming a driver in SDL_VIDEODRIVER lifts the refusals, except for caca without a
 * terminal type.
 */
#include "video/VideoDriverPolicy.h"

#include <strings.h>
#include <unistd.h>

#include <cstdlib>

#include "video/SdlStack.h"

namespace {

constexpr const char* terminalDriver = "caca";
// Drivers that draw into memory only.
constexpr const char* invisibleDrivers[] = {"offscreen", "dummy"};

bool isInvisible(const std::string& driver) {
    for (const char* invisible : invisibleDrivers) {
        if (driver == invisible) return true;
    }
    return false;
}

bool isSetAndNotEmpty(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr && *value != '\0';
}

bool onlyWaylandIsSet() {
    return isSetAndNotEmpty("WAYLAND_DISPLAY") && !isSetAndNotEmpty("DISPLAY");
}

std::string noDisplay(const std::string& why) {
    return "No display: " + why;
}

}  // namespace

// Compares whole names, ignoring case, and skips empty ones: in "x11,,CACA" the search for caca
// starts at 0, 4 and 5 and matches at the last.
bool namesVideoDriver(const std::string& namedDrivers, const std::string& driver) {
    std::size_t start = 0;
    for (;;) {
        const std::size_t end = namedDrivers.find(',', start);
        const std::string name = namedDrivers.substr(start, end == std::string::npos ? std::string::npos : end - start);
        if (!name.empty() && ::strcasecmp(name.c_str(), driver.c_str()) == 0) return true;
        if (end == std::string::npos) return false;
        start = end + 1;
    }
}

// A CACA_DRIVER already set settles it first. Without a terminal type even a named caca draws
// nothing; with one, naming it is enough to let it write to a pipe or file.
bool terminalDriverDrawsNothing(const VideoDriverSurroundings& s) {
    if (s.cacaOutputChosen) return false;
    if (!s.terminalTypeKnown) return true;
    return !s.outputIsTerminal && !namesVideoDriver(s.namedDrivers, terminalDriver);
}

std::string refusalOfVideoDriver(const std::string& driver, const VideoDriverSurroundings& s) {
    if (s.onlyWaylandWithoutDriver && !namesVideoDriver(s.namedDrivers, driver)) {
        // Asks again with the Wayland flag cleared, so the recursion goes one level deep. An
        // unnamed dummy is refused there too and gets the Wayland reason instead of its own; x11
        // passes and is accepted.
        VideoDriverSurroundings withoutWayland = s;
        withoutWayland.onlyWaylandWithoutDriver = false;
        if (refusalOfVideoDriver(driver, withoutWayland).empty()) return {};
        return noDisplay("this SDL 1.2 has no Wayland driver, and WAYLAND_DISPLAY is the only display set "
                         "(sdl12-compat draws on Wayland)");
    }
    if (driver == terminalDriver && terminalDriverDrawsNothing(s)) {
        if (!s.terminalTypeKnown) return noDisplay("the caca video driver needs a terminal type, and TERM is unset");
        return noDisplay("the caca video driver draws into standard output, which is no terminal "
                         "(SDL_VIDEODRIVER=caca draws there all the same)");
    }
    if (isInvisible(driver) && !namesVideoDriver(s.namedDrivers, driver)) {
        return noDisplay("SDL chose its " + driver + " video driver, which shows nothing (SDL_VIDEODRIVER=" + driver +
                         " runs on it all the same)");
    }
    return {};
}

VideoDriverSurroundings settleVideoDriverBeforeInit() {
    const char* named = std::getenv("SDL_VIDEODRIVER");
    const char* terminalType = std::getenv("TERM");
    const VideoDriverSurroundings surroundings = {
        named != nullptr ? named : "",
        ::isatty(STDOUT_FILENO) == 1,
        terminalType != nullptr && *terminalType != '\0',
        std::getenv("CACA_DRIVER") != nullptr,
        onlyWaylandIsSet() && !sdlIsCompatibilityLayer(),
    };
    // libcaca's output that draws nothing; classic SDL's caca driver then
    // starts without touching the terminal, and is refused once chosen.
    if (terminalDriverDrawsNothing(surroundings)) setSdlHintUnlessSet("CACA_DRIVER", "null");
    // The record still says that no caca output was chosen, even when CACA_DRIVER was just set
    // above. Read afresh after that, it would look like the user's choice and caca would not be
    // refused.
    return surroundings;
}
