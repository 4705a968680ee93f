#include "app/InformationRequest.h"

#include <cstring>
#include <iostream>

namespace {

// The build defines the version once, for this answer, the packages and the
// manual page alike.
constexpr const char* version = VELMORA_VERSION;

constexpr const char* usageText =
    "Usage: velmora [ROM]\n"
    "       velmora --help | -h | --version\n"
    "\n"
    "Runs the CHIP-8 or SUPER-CHIP program in the file ROM (without one:\n"
    "test.rom in the working folder) in a 320x240 window through SDL 1.2.\n"
    "\n"
    "Keys reach the program through a key mapping file: the ROM path up to its\n"
    "first \".\" (games/pong.ch8 gives games/pong), else keymapping in the\n"
    "working folder. Escape or joystick button 11 quits.\n"
    "\n"
    "  -h, --help   show this text and exit\n"
    "  --version    show the version and exit\n"
    "\n"
    "These count only as the one and only argument; a ROM with such a name is\n"
    "reached through its path, as in: velmora ./--help\n"
    "The manual page velmora(6) tells the rest.\n";

}  // namespace

InformationRequest informationRequest(int argc, char** argv) {
    if (argc != 2) return InformationRequest::none;
    const char* argument = argv[1];
    if (std::strcmp(argument, "--help") == 0 || std::strcmp(argument, "-h") == 0) return InformationRequest::usage;
    if (std::strcmp(argument, "--version") == 0) return InformationRequest::version;
    return InformationRequest::none;
}

int answerInformationRequest(InformationRequest request) {
    if (request == InformationRequest::usage) {
        std::cout << usageText;
    } else if (request == InformationRequest::version) {
        std::cout << "velmora " << version << '\n';
    }
    std::cout.flush();
    return std::cout ? 0 : 1;
}
