// SDL_JOYSTICK_DEVICE's entries are checked before SDL starts, and SDL opens
// them a little later. An entry whose name is pointed elsewhere in between
// (a symbolic link swapped from an input device node to /dev/zero) must not
// reach SDL as the thing it now names: classic SDL would read /dev/zero for
// ever inside the event poll, beyond any stop signal. And a variable of
// thousands of bad entries costs a few warning lines, not one each.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "../ScopedEnvironment.h"
#include "ProgramRoms.h"
#include "ProgramRun.h"
#include "ScratchDirectory.h"

namespace {

// Far more warnings than a pipe holds, where each bad entry gets one: such a
// program waits on its standard error, after its check and before SDL starts,
// until the test reads.
constexpr int missingEntries = 4000;

}  // namespace

TEST(JoystickDeviceRace, AnEntrySwappedToDevZeroAfterTheCheckNeverReachesSdl) {
    ScratchDirectory directory;
    const std::string rom = directory.write("calls.ch8", callingRom);
    // A node of the input subsystem that no device answers: it passes a
    // check by name, and opening it fails.
    const std::string node = directory.file("event250");
    if (::mknod(node.c_str(), S_IFCHR | 0600, makedev(13, 250)) != 0) GTEST_SKIP() << "no mknod here";
    const std::string link = directory.file("joystick");
    ASSERT_EQ(::symlink(node.c_str(), link.c_str()), 0);
    const std::string zeroLink = directory.file("zero");
    ASSERT_EQ(::symlink("/dev/zero", zeroLink.c_str()), 0);

    std::string list = link;
    for (int k = 0; k < missingEntries; ++k) list += ":/none/" + std::to_string(k);
    ScopedEnvironment environment;
    environment.set("SDL_JOYSTICK_DEVICE", list.c_str());
    Program program({rom}, directory.path());
    ASSERT_TRUE(program.started());
    // The first warning, the link's, is written once the check is done and
    // before SDL starts. Read no further until the swap: a program that
    // names every entry then still waits to write its warnings, with SDL
    // yet to open anything.
    ASSERT_TRUE(program.waitForText("; left out\n")) << "no warning for the link";
    ASSERT_EQ(std::rename(zeroLink.c_str(), link.c_str()), 0);

    ASSERT_TRUE(program.waitForText(unknownCallLine + unknownCallLine))
        << "the machine does not run: " << program.standardError().substr(0, 300);
    program.sendSignal(SIGTERM);
    EXPECT_EQ(program.waitForExit(), 128 + SIGTERM);

    const std::string& errors = program.standardError();
    const std::size_t firstLineEnd = errors.find('\n');
    ASSERT_NE(firstLineEnd, std::string::npos);
    const std::string linkWarning = "SDL_JOYSTICK_DEVICE: " + link + ": ";
    EXPECT_EQ(errors.compare(0, linkWarning.size(), linkWarning), 0) << errors.substr(0, 300);
    EXPECT_EQ(errors.compare(firstLineEnd - 10, 10, "; left out"), 0) << errors.substr(0, 300);
    std::string named;
    for (int k = 0; k < 9; ++k) {
        named += "SDL_JOYSTICK_DEVICE: /none/" + std::to_string(k) + ": No such file or directory; left out\n";
    }
    named += "SDL_JOYSTICK_DEVICE: " + std::to_string(missingEntries - 9) +
             " more entries left out that are no input devices or cannot be opened\n";
    EXPECT_EQ(errors.compare(firstLineEnd + 1, named.size(), named), 0) << errors.substr(0, 1500);
    const std::string running = noKeyMappingLine + unknownCallLine;
    EXPECT_EQ(errors.compare(firstLineEnd + 1 + named.size(), running.size(), running), 0);
}
