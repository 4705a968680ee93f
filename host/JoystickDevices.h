// The entries of SDL_JOYSTICK_DEVICE (':' between them), checked before SDL
// starts: SDL reads each one at every event poll until it runs dry, and
// /dev/zero never does. Only character devices of the input subsystem stay,
// each opened once and kept open for the life of the process, and handed
// to SDL as /proc/self/fd/N (the checked name where /proc is missing), so a
// name pointed elsewhere after the check changes nothing. Only what stat
// already calls an input device is opened.
#pragma once

#include <sys/stat.h>

#include <string>
#include <vector>

#include "host/StandardErrorLines.h"

constexpr const char* joystickDeviceVariable = "SDL_JOYSTICK_DEVICE";
constexpr unsigned inputDeviceMajor = 13;  // Linux's input subsystem
constexpr long joystickDeviceWarningLimit = warningsNamedOneByOne;

// True for a character device of the input subsystem.
bool isInputDevice(const struct stat& status);

// One entry's check: the name SDL is to open it by, or why it is left out
// (" is not an input device", or ": " and the system's reason).
struct JoystickDeviceCheck {
    std::string openName;  // empty when the entry is left out
    std::string reason;    // empty when it is kept
};

JoystickDeviceCheck openInputDevice(const std::string& path);

struct JoystickDeviceChoice {
    std::string kept;                   // the names SDL is to open, joined by ':'
    std::vector<std::string> warnings;  // the lines, without newlines, for the first entries left out
    long unnamedLeftOut = 0;            // entries left out beyond joystickDeviceWarningLimit
};

using DeviceCheck = JoystickDeviceCheck (*)(const std::string& path);

JoystickDeviceChoice chooseJoystickDevices(const std::string& list, DeviceCheck check = openInputDevice);

// Rewrites SDL_JOYSTICK_DEVICE to the kept names, in their order, and writes
// the warnings (velmora(6) DIAGNOSTICS). An unset or empty variable stays;
// one left with no entry is removed, so SDL finds the joysticks itself.
// Empty entries go silently.
void leaveOutJoystickDevicesThatAreNoInput();
