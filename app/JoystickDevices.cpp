/*
 * Filters the colon-separated device list in the environment before SDL reads it.
 * chooseJoystickDevices splits the list and asks its check about each non-empty entry; an empty
 * answer keeps the entry, other text becomes the end of its warning. The last function applies
 * this to the real variable, changing it only if something was refused.
 */
#include "app/JoystickDevices.h"

#include <sys/sysmacros.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <iostream>

#include "machine/NameText.h"

bool isInputDevice(const struct stat& status) {
    return S_ISCHR(status.st_mode) && major(status.st_rdev) == inputDeviceMajor;
}

std::string whyNoInputDevice(const std::string& path) {
    struct stat status;
    if (::stat(path.c_str(), &status) != 0) return std::string(": ") + std::strerror(errno);
    return isInputDevice(status) ? std::string() : std::string(" is not an input device");
}

// With the default check, "/dev/zero::/dev/input/js0" gives the entries "/dev/zero", "" and
// "/dev/input/js0". The first adds a warning, the second is skipped and the third is kept if it is
// an input device.
JoystickDeviceChoice chooseJoystickDevices(const std::string& list, DeviceCheck check) {
    JoystickDeviceChoice choice;
    std::size_t start = 0;
    for (;;) {
        const std::size_t end = list.find(':', start);
        const std::string entry = list.substr(start, end == std::string::npos ? std::string::npos : end - start);
        if (!entry.empty()) {
            const std::string reason = check(entry);
            if (reason.empty()) {
                choice.kept += (choice.kept.empty() ? "" : ":") + entry;
            } else {
                choice.warnings.push_back(std::string(joystickDeviceVariable) + ": " + nameText(entry) + reason +
                                          "; left out");
            }
        }
        if (end == std::string::npos) return choice;
        // After a trailing colon start equals the list's length, which substr accepts, giving a
        // last empty entry.
        start = end + 1;
    }
}

void leaveOutJoystickDevicesThatAreNoInput() {
    const char* list = std::getenv(joystickDeviceVariable);
    if (list == nullptr) return;
    const JoystickDeviceChoice choice = chooseJoystickDevices(list);
    if (choice.warnings.empty()) return;
    for (const std::string& warning : choice.warnings) std::cerr << warning << std::endl;
    if (choice.kept.empty()) {
        ::unsetenv(joystickDeviceVariable);
    } else {
        ::setenv(joystickDeviceVariable, choice.kept.c_str(), 1);
    }
}
