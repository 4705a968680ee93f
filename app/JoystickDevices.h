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
// entry that is not one is left out, with one warning line each:
//   SDL_JOYSTICK_DEVICE: /dev/zero is not an input device; left out
//   SDL_JOYSTICK_DEVICE: /dev/input/js7: No such file or directory; left out
// The variable keeps the other entries in their order; when none is left it
// is removed, which SDL takes as it takes an empty list: it finds the
// joysticks by itself. Empty entries name nothing and go without a warning.
#pragma once

#include <string>
#include <sys/stat.h>
#include <vector>

constexpr const char* joystickDeviceVariable = "SDL_JOYSTICK_DEVICE";
constexpr unsigned inputDeviceMajor = 13;  // Linux's input subsystem

// True for a character device of the input subsystem.
bool isInputDevice(const struct stat& status);

// Why the path is no joystick device ("is not an input device", or the
// system's reason it cannot be looked at), or empty when it is one.
std::string whyNoInputDevice(const std::string& path);

struct JoystickDeviceChoice {
    std::string kept;                   // the entries that stay, joined by ':'
    std::vector<std::string> warnings;  // one line, without its newline, per entry left out
};

using DeviceCheck = std::string (*)(const std::string& path);

JoystickDeviceChoice chooseJoystickDevices(const std::string& list, DeviceCheck check = whyNoInputDevice);

// Rewrites SDL_JOYSTICK_DEVICE where it names entries that are no input
// devices, and writes the warnings on standard error. An unset variable
// stays unset.
void leaveOutJoystickDevicesThatAreNoInput();
