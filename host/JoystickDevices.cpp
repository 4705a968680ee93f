#include "host/JoystickDevices.h"

#include <fcntl.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <iostream>

#include "host/CarefulOpen.h"
#include "host/NameText.h"

namespace {

constexpr const char* notInputDevice = " is not an input device";

std::string systemReason(int error) {
    return std::string(": ") + std::strerror(error);
}

bool sameObject(const struct stat& a, const struct stat& b) {
    // Inode numbers repeat across file systems, so the device number has to match too.
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// A name that opens the object behind the descriptor; the checked name where
// /proc does not give one.
std::string nameReaching(int fd, const struct stat& opened, const std::string& checkedName) {
    const std::string byDescriptor = "/proc/self/fd/" + std::to_string(fd);
    struct stat reached;
    // stat follows the /proc link to its target, so the comparison proves that this name leads to
    // the opened object.
    if (::stat(byDescriptor.c_str(), &reached) == 0 && sameObject(reached, opened)) return byDescriptor;
    return checkedName;
}

}  // namespace

bool isInputDevice(const struct stat& status) {
    return S_ISCHR(status.st_mode) && major(status.st_rdev) == inputDeviceMajor;
}

JoystickDeviceCheck openInputDevice(const std::string& path) {
    struct stat named;
    if (::stat(path.c_str(), &named) != 0) return {"", systemReason(errno)};
    if (!isInputDevice(named)) return {"", notInputDevice};
    // The name may lead elsewhere by the time it is opened: what counts is
    // what the descriptor is open on.
    const OpenedName opened = openCarefully(path.c_str(), O_RDONLY);
    if (opened.fd < 0) return {"", opened.nameOpened ? notInputDevice : systemReason(opened.error)};
    if (!isInputDevice(opened.status)) {
        ::close(opened.fd);
        return {"", notInputDevice};
    }
    return {nameReaching(opened.fd, opened.status, path), ""};
}

JoystickDeviceChoice chooseJoystickDevices(const std::string& list, DeviceCheck check) {
    JoystickDeviceChoice choice;
    std::size_t start = 0;
    for (;;) {
        const std::size_t end = list.find(':', start);
        // "a::b" yields "a", "" and "b"; after a trailing colon start equals the size, for which
        // substr returns an empty string.
        const std::string entry = list.substr(start, end == std::string::npos ? std::string::npos : end - start);
        if (!entry.empty()) {
            const JoystickDeviceCheck found = check(entry);
            if (found.reason.empty()) {
                choice.kept += (choice.kept.empty() ? "" : ":") + found.openName;
            } else if (static_cast<long>(choice.warnings.size()) < joystickDeviceWarningLimit) {
                choice.warnings.push_back(std::string(joystickDeviceVariable) + ": " + nameText(entry) +
                                          found.reason + "; left out");
            } else {
                // With the limit at 10, twelve rejected entries give ten warnings and a count of 2
                // here.
                ++choice.unnamedLeftOut;
            }
        }
        if (end == std::string::npos) return choice;
        start = end + 1;
    }
}

void leaveOutJoystickDevicesThatAreNoInput() {
    const char* list = std::getenv(joystickDeviceVariable);
    if (list == nullptr || *list == '\0') return;
    const JoystickDeviceChoice choice = chooseJoystickDevices(list);
    for (const std::string& warning : choice.warnings) std::cerr << warning << std::endl;
    if (choice.unnamedLeftOut > 0) {
        std::cerr << joystickDeviceVariable << ": " << choice.unnamedLeftOut
                  << " more entries left out that are no input devices or cannot be opened" << std::endl;
    }
    if (choice.kept.empty()) {
        ::unsetenv(joystickDeviceVariable);
    } else {
        ::setenv(joystickDeviceVariable, choice.kept.c_str(), 1);
    }
}
