// The joystick devices named in SDL_JOYSTICK_DEVICE, checked before SDL
// starts.
//
// Both SDL 1.2 libraries (the classic one, and SDL 2 under sdl12-compat) read
// SDL_JOYSTICK_DEVICE as a list of device paths separated by ':', open each
// entry as a joystick ahead of those they find themselves, and read it at
// every event poll until it has nothing more to give. A path that never runs
// dry (/dev/zero, /dev/urandom) holds the classic library inside
// SDL_PollEvent for ever: no instruction runs, Escape is never read and no
// stop signal is looked at. A joystick is a character device of the input
// subsystem (/dev/input/js*, /dev/input/event*, device major 13), so every
// entry that is not one, or cannot be opened, is left out, with one warning
// line each, for the first ten of them, then one line with the count of the
// rest:
//   SDL_JOYSTICK_DEVICE: /dev/zero is not an input device; left out
//   SDL_JOYSTICK_DEVICE: /dev/input/js7: No such file or directory; left out
//   SDL_JOYSTICK_DEVICE: 42 more entries that are no input devices left out
//
// SDL opens the entries tens of milliseconds later, by name, and a name can
// be pointed elsewhere meanwhile (a symbolic link swapped to /dev/zero). So
// the check is made on an open descriptor, and SDL is handed a name that
// reaches the object behind that descriptor, whatever becomes of the entry's
// own name: /proc/self/fd/N. The descriptor stays open for the life of the
// process. Only an entry that stat already calls an input device is opened,
// so no other device sees an open it did not ask for (a watchdog starts
// counting at its first open). Where /proc is not mounted, the name checked
// is handed on as it is.
//
// The variable keeps the entries in their order; when none is left it is
// removed, which SDL takes as it takes an empty list: it finds the joysticks
// by itself. Empty entries name nothing and go without a warning.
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

// Rewrites SDL_JOYSTICK_DEVICE to the names SDL is to open, and writes the
// warnings on standard error. An unset or empty variable stays as it is.
void leaveOutJoystickDevicesThatAreNoInput();
