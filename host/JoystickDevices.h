// The entries of SDL_JOYSTICK_DEVICE, checked before SDL starts. Both SDL
// 1.2s open each entry (':' between them) as a joystick and read it at every
// event poll until it runs dry; /dev/zero never does, and holds classic SDL
// inside SDL_PollEvent for ever. So only character devices of the input
// subsystem stay, each checked on a descriptor kept open for the life of the
// process and handed to SDL as /proc/self/fd/N (the checked name where /proc
// is missing), so a name pointed elsewhere after the check changes nothing.
// Only an entry that stat already calls an input device is opened: no other
// device sees an open it did not ask for.
#pragma once

#include <sys/stat.h>

#include <string>
#include <vector>

#include "host/StandardErrorLines.h"

constexpr const char* joystickDeviceVariable = "SDL_JOYSTICK_DEVICE";
constexpr unsigned inputDeviceMajor = 13;  // Linux's input subsystem
// Entries left out that are named one by one, as bad key mapping lines are.
constexpr long joystickDeviceWarningLimit = warningsNamedOneByOne;

// True for a character device of the input subsystem.
bool isInputDevice(const struct stat& status);

// What the check of one entry found: the name SDL is to open it by, or why
// it is left out (" is not an input device", or ": " and the system's reason
// it cannot be looked at or opened).
struct JoystickDeviceCheck {
    std::string openName;  // empty when the entry is left out
    std::string reason;    // empty when it is kept
};

// Opens the entry if it is an input device, and keeps it open.
JoystickDeviceCheck openInputDevice(const std::string& path);

struct JoystickDeviceChoice {
    std::string kept;                   // the names SDL is to open, joined by ':'
    std::vector<std::string> warnings;  // one line, without its newline, for each of the first entries left out
    long unnamedLeftOut = 0;            // entries left out beyond joystickDeviceWarningLimit
};

using DeviceCheck = JoystickDeviceCheck (*)(const std::string& path);

JoystickDeviceChoice chooseJoystickDevices(const std::string& list, DeviceCheck check = openInputDevice);

// Rewrites SDL_JOYSTICK_DEVICE to the names SDL is to open, in their order,
// and writes the warnings on standard error:
//   SDL_JOYSTICK_DEVICE: /dev/zero is not an input device; left out
//   SDL_JOYSTICK_DEVICE: 42 more entries left out that are no input devices or cannot be opened
// An unset or empty variable stays as it is; one left with no entry is
// removed, and SDL finds the joysticks by itself. Empty entries go silently.
void leaveOutJoystickDevicesThatAreNoInput();
