// The entries of SDL_JOYSTICK_DEVICE that stay: character devices of the
// input subsystem. The program's start with /dev/zero there is checked on the
// built program (tests/program/CarelessStartTest.cpp).
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/sysmacros.h>

#include <cstdlib>
#include <string>

#include "ScopedEnvironment.h"
#include "TestSupport.h"
#include "host/JoystickDevices.h"

namespace {

// Builds a status by hand, so the device check can be tried on types and numbers for which this
// machine need not have a node.
struct stat deviceStatus(mode_t type, unsigned major, unsigned minor) {
    struct stat status = {};
    // The file type shares st_mode with the permission bits. With 0660 set as well, a check that
    // compared the whole field with S_IFCHR would fail, so the type has to be masked out.
    status.st_mode = type | 0660;
    status.st_rdev = makedev(major, minor);
    return status;
}

// The machine here may have no joystick: paths under /dev/input/ stand for
// one, which SDL is to open as "opened:" and the path.
JoystickDeviceCheck inputUnderDevInput(const std::string& path) {
    // Searching backwards from position 0 can match only at the start, so this is a prefix test:
    // "/tmp/dev/input/js0" would not pass.
    if (path.rfind("/dev/input/", 0) == 0) return {"opened:" + path, ""};
    // An empty open name marks the entry as refused. The reason starts with its own blank because
    // it follows the path directly in the warning.
    return {"", " is not an input device"};
}

}  // namespace

TEST(JoystickDevices, AnInputDeviceIsACharacterDeviceOfMajor13) {
    EXPECT_TRUE(isInputDevice(deviceStatus(S_IFCHR, 13, 0)));    // /dev/input/js0
    EXPECT_TRUE(isInputDevice(deviceStatus(S_IFCHR, 13, 64)));   // /dev/input/event0
    EXPECT_FALSE(isInputDevice(deviceStatus(S_IFCHR, 1, 5)));    // /dev/zero
    // Block and character devices have separate major numbers, so 13 counts only together with the
    // character type.
    EXPECT_FALSE(isInputDevice(deviceStatus(S_IFBLK, 13, 0)));   // a block device of that number
    EXPECT_FALSE(isInputDevice(deviceStatus(S_IFREG, 13, 0)));

    // Supplies a directory that exists and, as js0 is never created in it, a path that does not.
    ScratchDirectory directory;
    EXPECT_EQ(openInputDevice("/dev/zero").reason, " is not an input device");
    EXPECT_EQ(openInputDevice(directory.path()).reason, " is not an input device");
    // A path that cannot be examined gives the system's error text after a colon, not the "not an
    // input device" reason.
    EXPECT_EQ(openInputDevice(directory.file("js0")).reason, ": No such file or directory");
    EXPECT_EQ(openInputDevice("/dev/zero").openName, "");
}

TEST(JoystickDevices, EntriesThatAreNoInputDevicesAreLeftOutEachWithAWarning) {
    const struct {
        const char* name;
        std::string list;
        std::string kept;
        std::vector<std::string> warnings;
        // Defaults to 0, so only the case with more than ten refused entries has to state it.
        long unnamed = 0;
    } cases[] = {
        {"one joystick", "/dev/input/js0", "opened:/dev/input/js0", {}},
        {"the good ones keep their order", "/dev/input/event3:/dev/zero::/dev/input/js0:",
         "opened:/dev/input/event3:opened:/dev/input/js0",
         {"SDL_JOYSTICK_DEVICE: /dev/zero is not an input device; left out"}},
        {"nothing left", "/dev/zero:/dev/urandom", "",
         {"SDL_JOYSTICK_DEVICE: /dev/zero is not an input device; left out",
          "SDL_JOYSTICK_DEVICE: /dev/urandom is not an input device; left out"}},
        {"empty entries name nothing", "::", "", {}},
        {"a name that would split the line", "/tmp/a\nb", "",
         {"SDL_JOYSTICK_DEVICE: '/tmp/a'$'\\n''b' is not an input device; left out"}},
        {"ten named, the rest counted", "/a:/b:/c:/d:/e:/f:/g:/h:/i:/j:/k:/dev/input/js0:/l", "opened:/dev/input/js0",
         {"SDL_JOYSTICK_DEVICE: /a is not an input device; left out",
          "SDL_JOYSTICK_DEVICE: /b is not an input device; left out",
          "SDL_JOYSTICK_DEVICE: /c is not an input device; left out",
          "SDL_JOYSTICK_DEVICE: /d is not an input device; left out",
          "SDL_JOYSTICK_DEVICE: /e is not an input device; left out",
          "SDL_JOYSTICK_DEVICE: /f is not an input device; left out",
          "SDL_JOYSTICK_DEVICE: /g is not an input device; left out",
          "SDL_JOYSTICK_DEVICE: /h is not an input device; left out",
          "SDL_JOYSTICK_DEVICE: /i is not an input device; left out",
          "SDL_JOYSTICK_DEVICE: /j is not an input device; left out"},
         2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const JoystickDeviceChoice choice = chooseJoystickDevices(c.list, inputUnderDevInput);
        // Kept entries are the open names joined by ':', not the paths as listed. In the second
        // case the colon after event3 is the separator, while those after "opened" belong to the
        // names; empty entries leave no stray colon.
        EXPECT_EQ(choice.kept, c.kept);
        EXPECT_EQ(choice.warnings, c.warnings);
        // The last case lists 13 entries, 12 of them refused: /a to /j get a warning each, /k and
        // /l make the count 2. The joystick between those two is still kept, so the limit ends the
        // warnings, not the checking.
        EXPECT_EQ(choice.unnamedLeftOut, c.unnamed);
    }
}

TEST(JoystickDevices, AnUnsetOrEmptyVariableStaysAsItIsAndOneLeftEmptyGoes) {
    ScopedEnvironment environment;  // SDL_JOYSTICK_DEVICE as it was, after the test
    environment.clear(joystickDeviceVariable);
    testing::internal::CaptureStderr();
    leaveOutJoystickDevicesThatAreNoInput();
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    // nullopt means unset, which differs from the set but empty value checked next.
    EXPECT_EQ(environmentValue(joystickDeviceVariable), std::nullopt);

    environment.set(joystickDeviceVariable, "");
    leaveOutJoystickDevicesThatAreNoInput();
    EXPECT_EQ(environmentValue(joystickDeviceVariable), "");  // as the user left it

    environment.set(joystickDeviceVariable, "/dev/zero");
    testing::internal::CaptureStderr();
    leaveOutJoystickDevicesThatAreNoInput();
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "SDL_JOYSTICK_DEVICE: /dev/zero is not an input device; left out\n");
    EXPECT_EQ(environmentValue(joystickDeviceVariable), std::nullopt) << "no entry is left: SDL looks for joysticks itself";
}
