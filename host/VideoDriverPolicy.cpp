#include "host/VideoDriverPolicy.h"

#include <strings.h>
#include <unistd.h>

#include <cstdlib>

#include "host/NameText.h"
#include "host/TerminalDescription.h"

namespace {

constexpr const char* terminalDriver = "caca";

// Drivers that draw into memory only.
bool isInvisible(const std::string& driver) {
    return driver == "offscreen" || driver == "dummy";
}

std::string noDisplay(const std::string& why) {
    return "No display: " + why;
}

// Why caca, refused, could not draw on a terminal.
std::string whyTheTerminalDriverDrawsNothing(const VideoDriverSurroundings& s) {
    const std::string needsType = "the caca video driver needs a terminal type, and ";
    if (s.terminalType.empty()) return noDisplay(needsType + "TERM is unset");
    if (!s.terminalTypeDescribed) {
        return noDisplay(needsType + "the system has no description of TERM=" + nameText(s.terminalType));
    }
    if (!s.outputIsTerminal) {
        return noDisplay("the caca video driver draws into standard output, which is no terminal "
                         "(SDL_VIDEODRIVER=caca draws there all the same)");
    }
    return noDisplay("the caca video driver draws on the terminal of standard output, "
                     "and this process runs in the background there");
}

// True when standard output is a terminal of which this process is not in
// the foreground process group. A terminal that is not the process's
// controlling one has no foreground to be behind (tcgetpgrp fails there),
// and changing its mode stops nobody.
bool outputInBackground() {
    const pid_t foreground = ::tcgetpgrp(STDOUT_FILENO);
    return foreground != -1 && foreground != ::getpgrp();
}

std::string environmentText(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr ? value : "";
}

}  // namespace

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

bool terminalDriverDrawsNothing(const VideoDriverSurroundings& s) {
    if (s.cacaOutputChosen) return false;
    if (!s.terminalTypeDescribed) return true;
    if (namesVideoDriver(s.namedDrivers, terminalDriver)) return false;
    return !s.outputIsTerminal || !s.outputInForeground;
}

std::string refusalOfVideoDriver(const std::string& driver, const VideoDriverSurroundings& s) {
    const bool refusedTerminal = driver == terminalDriver && terminalDriverDrawsNothing(s);
    const bool refusedInvisible = isInvisible(driver) && !namesVideoDriver(s.namedDrivers, driver);
    if (!refusedTerminal && !refusedInvisible) return {};
    if (s.onlyWaylandWithoutDriver && !namesVideoDriver(s.namedDrivers, driver)) {
        return noDisplay("this SDL 1.2 has no Wayland driver, and WAYLAND_DISPLAY is the only display set "
                         "(sdl12-compat draws on Wayland)");
    }
    // SDL tries x11 before these, and passes over it only when it cannot
    // open the display (no server there, or no descriptor left for the
    // connection): that is the news, not the driver it fell back on.
    if (!s.xDisplay.empty() && !namesVideoDriver(s.namedDrivers, driver)) {
        return noDisplay("SDL could not open the X display " + nameText(s.xDisplay) + " that DISPLAY names");
    }
    if (refusedTerminal) return whyTheTerminalDriverDrawsNothing(s);
    return noDisplay("SDL chose its " + driver + " video driver, which shows nothing (SDL_VIDEODRIVER=" + driver +
                     " runs on it all the same)");
}

VideoDriverSurroundings settleVideoDriverBeforeInit(bool compatibilityLayer) {
    // Set but empty, SDL_VIDEODRIVER names no driver: sdl12-compat reads it
    // as unset, but classic SDL looks for a driver of that empty name, finds
    // none and fails ("No available video device"). Unset, it is the same on
    // both.
    if (const char* named = std::getenv("SDL_VIDEODRIVER"); named != nullptr && *named == '\0') {
        ::unsetenv("SDL_VIDEODRIVER");
    }
    const bool outputIsTerminal = ::isatty(STDOUT_FILENO) == 1;
    const std::string terminalType = environmentText("TERM"), named = environmentText("SDL_VIDEODRIVER");
    const bool cacaOutputChosen = !environmentText("CACA_DRIVER").empty();
    const bool ncursesMayStart =
        !compatibilityLayer && !cacaOutputChosen && (named.empty() || namesVideoDriver(named, terminalDriver));
    const TerminalDescription terminal =
        ncursesMayStart ? describeTerminal(terminalType) : TerminalDescription{!terminalType.empty(), ""};
    const VideoDriverSurroundings surroundings = {
        named,
        outputIsTerminal,
        outputIsTerminal && !outputInBackground(),
        terminalType,
        terminal.described,
        cacaOutputChosen,
        environmentText("DISPLAY"),
        !environmentText("WAYLAND_DISPLAY").empty() && environmentText("DISPLAY").empty() && !compatibilityLayer,
        terminal.undo,
    };
    // libcaca's output that draws nothing; classic SDL's caca driver then
    // starts without touching the terminal, and is refused once chosen. It
    // replaces an empty CACA_DRIVER, which libcaca reads as unset.
    if (terminalDriverDrawsNothing(surroundings)) ::setenv("CACA_DRIVER", "null", 1);
    return surroundings;
}
