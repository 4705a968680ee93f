#include "app/InformationRequest.h"

#include <cerrno>
#include <cstring>
#include <iostream>

namespace {

// The build defines the version once, for this answer, the packages and the
// manual page alike.
constexpr const char* version = VELMORA_VERSION;
constexpr const char* bugReportAddress = "developers@velmora.org";

constexpr const char* usageText =
    "Usage: velmora [ROM]\n"
    "       velmora --help | -h | --version\n"
    "\n"
    "Runs the CHIP-8 or SUPER-CHIP program in the file ROM (without one:\n"
    "test.rom in the working directory) in a 320x240 window through SDL 1.2.\n"
    "\n"
    "Keys reach the program through a key mapping file: the ROM path up to its\n"
    "first \".\" (games/pong.ch8 gives games/pong), else keymapping in the\n"
    "working directory. Escape or joystick button 11 quits.\n"
    "\n"
    "  -h, --help   show this text and exit\n"
    "  --version    show the version and exit\n"
    "\n"
    "These count only as the one and only argument; a ROM with such a name is\n"
    "reached through its path, as in: velmora ./--help\n"
    "The manual page velmora(6) tells the rest.\n";

constexpr const char* versionNotice =
    "Copyright (C) 2026 The Velmora developers\n"
    "License: MIT (Debian calls it Expat) <https://opensource.org/licenses/MIT>\n"
    "This is free software: you are free to change and redistribute it.\n"
    "There is NO WARRANTY, to the extent permitted by law.\n";

void writeUsage() {
    // No home page line: Velmora has none.
    std::cout << usageText << "\nReport bugs to: " << bugReportAddress << "\n";
}

void writeVersion() {
    std::cout << "velmora " << version << '\n' << versionNotice;
}

}  // namespace

InformationRequest informationRequest(int argc, char** argv) {
    // argc counts the program name too, so 2 means a single argument: "velmora --help" asks, while
    // "velmora --help x" gives none.
    if (argc != 2) return InformationRequest::none;
    const char* argument = argv[1];
    if (std::strcmp(argument, "--help") == 0 || std::strcmp(argument, "-h") == 0) return InformationRequest::usage;
    if (std::strcmp(argument, "--version") == 0) return InformationRequest::version;
    return InformationRequest::none;
}

int answerInformationRequest(InformationRequest request) {
    errno = 0;
    if (request == InformationRequest::usage) writeUsage();
    else if (request == InformationRequest::version) writeVersion();
    std::cout.flush();
    if (std::cout) return 0;
    // A full disk or a closed output: say so, as a command that could not
    // answer must.
    const int reason = errno;
    // One write: cerr hands each insertion to the system at once.
    std::cerr << "velmora: write error" + (reason != 0 ? std::string(": ") + std::strerror(reason) : "") + "\n";
    return 1;
}
