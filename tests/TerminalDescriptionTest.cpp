// Where a terminal description is looked for, and when one is found there:
// what decides whether caca may start ncurses on TERM.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "ScopedEnvironment.h"
#include "ScratchDirectory.h"
#include "host/TerminalDescription.h"

namespace {

// Expected lists are compared element by element, so the order here is part of what is tested. The
// third entry is also the directory that an empty TERMINFO_DIRS entry stands for.
const std::vector<std::string> systemDirectories = {"/etc/terminfo", "/lib/terminfo", "/usr/share/terminfo",
                                                "/usr/lib/terminfo"};

// Takes its list by value and appends to that copy, so a case spells out only the directories its
// variables add: {"/a"} comes back as five entries, "/a" first.
std::vector<std::string> followedBySystemDirectories(std::vector<std::string> directories) {
    directories.insert(directories.end(), systemDirectories.begin(), systemDirectories.end());
    return directories;
}

}  // namespace

// The paths in the table are not created here: the expected lists name places to look in, whether
// or not they exist.
TEST(TerminalDescription, TheDirectoriesAreSearchedInNcursesOrder) {
    const struct {
        const char* name;
        // A null pointer means unset and "" means set but empty. For TERMINFO_DIRS the two differ:
        // null adds nothing, while "" adds /usr/share/terminfo ahead of the system's list.
        TerminfoVariables variables;  // TERMINFO, HOME, TERMINFO_DIRS
        std::vector<std::string> directories;
    } cases[] = {
        {"nothing set", {nullptr, nullptr, nullptr}, systemDirectories},
        {"all three, then the system", {"/ti", "/home/u", "/a:/b"},
         followedBySystemDirectories({"/ti", "/home/u/.terminfo", "/a", "/b"})},
        {"empty TERMINFO and HOME count as unset", {"", "", nullptr}, systemDirectories},
        {"an empty TERMINFO_DIRS entry is the system's directory", {nullptr, nullptr, "/a::/b:"},
         followedBySystemDirectories({"/a", "/usr/share/terminfo", "/b", "/usr/share/terminfo"})},
        {"TERMINFO_DIRS set but empty", {nullptr, nullptr, ""}, followedBySystemDirectories({"/usr/share/terminfo"})},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Duplicates count too: "/a::/b:" splits at its three colons into "/a", "", "/b" and "",
        // so /usr/share/terminfo is expected twice before the system's own list names it again.
        EXPECT_EQ(terminfoDirectories(c.variables), c.directories);
    }
}

// Each case's directory holds entries of made-up types, none of which a system
// directory holds: found only where the variables lead the search.
TEST(TerminalDescription, ATypeIsDescribedOnlyByAnEntryWhereTheSearchLooks) {
    ScratchDirectory directory;
    // Only the two opening bytes resemble a compiled entry and the rest is plain text, so the
    // cases that expect true rely on those bytes alone.
    const std::string legacyEntry = std::string("\x1a\x01", 2) + "rest of an entry";
    const std::string wideEntry = std::string("\x1e\x02", 2) + "rest of an entry";
    directory.write("own/v/velmora-test-a", legacyEntry);
    directory.write("own/v/velmora-test-wide", wideEntry);
    directory.write("own/v/velmora-test-junk", "junk");
    // Just the first of the legacy entry's two opening bytes: a check that reads two must also
    // notice that it got only one.
    directory.write("own/v/velmora-test-short", "\x1a");
    // Creating "inside" also creates its parent, which bears the name of an entry. A test for mere
    // existence would take it for one.
    std::filesystem::create_directories(directory.file("own/v/velmora-test-directory/inside"));
    directory.write("home/.terminfo/v/velmora-test-b", legacyEntry);
    directory.write("list/v/velmora-test-c", legacyEntry);
    directory.write("own/velmora-test-d", legacyEntry);  // not in its first letter's directory
    // The table below keeps c_str() pointers into these strings and into list, so they must stay
    // alive and unchanged until the loop ends.
    const std::string own = directory.file("own"), home = directory.file("home");
    // Nothing is written under the first path, so velmora-test-c is found only if the search goes
    // on past the colon to the second.
    const std::string list = directory.file("empty") + ":" + directory.file("list");
    const struct {
        const char* name;
        const char* terminfo;
        const char* home;
        const char* terminfoDirs;
        std::string type;
        bool described;
    } cases[] = {
        {"in TERMINFO", own.c_str(), nullptr, nullptr, "velmora-test-a", true},
        {"an entry with 32-bit numbers", own.c_str(), nullptr, nullptr, "velmora-test-wide", true},
        {"in ~/.terminfo", nullptr, home.c_str(), nullptr, "velmora-test-b", true},
        {"in TERMINFO_DIRS, after an empty directory", nullptr, nullptr, list.c_str(), "velmora-test-c", true},
        {"each place is searched, not only the first", own.c_str(), home.c_str(), list.c_str(), "velmora-test-c", true},
        {"nowhere searched", nullptr, nullptr, nullptr, "velmora-test-a", false},
        {"no entry of that name", own.c_str(), home.c_str(), list.c_str(), "velmora-test-none", false},
        {"a file that is no entry", own.c_str(), nullptr, nullptr, "velmora-test-junk", false},
        {"a file too short for an entry", own.c_str(), nullptr, nullptr, "velmora-test-short", false},
        {"a directory of the entry's name", own.c_str(), nullptr, nullptr, "velmora-test-directory", false},
        {"outside its first letter's directory", own.c_str(), nullptr, nullptr, "velmora-test-d", false},
        {"a name with a slash", own.c_str(), nullptr, nullptr, "v/velmora-test-a", false},
        {"the empty name", own.c_str(), nullptr, nullptr, "", false},
        {"a dot", own.c_str(), nullptr, nullptr, ".", false},
        {"two dots", own.c_str(), nullptr, nullptr, "..", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ScopedEnvironment environment;
        // Every case settles all three variables, clearing those it leaves null; otherwise a value
        // from the surrounding environment could lead the search elsewhere.
        const auto setOrClear = [&](const char* name, const char* value) {
            if (value != nullptr) environment.set(name, value);
            else environment.clear(name);
        };
        setOrClear("TERMINFO", c.terminfo);
        setOrClear("HOME", c.home);
        setOrClear("TERMINFO_DIRS", c.terminfoDirs);
        // Only the type is passed, so the variables have to be in the process environment before
        // this call.
        EXPECT_EQ(hasTerminalDescription(c.type), c.described);
    }
}
