// Where a terminal description is looked for, and when one is found there:
// what decides whether caca may start ncurses on TERM.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "ScopedEnvironment.h"
#include "ScratchFolder.h"
#include "host/TerminalDescription.h"

namespace {

const std::vector<std::string> systemFolders = {"/etc/terminfo", "/lib/terminfo", "/usr/share/terminfo",
                                                "/usr/lib/terminfo"};

std::vector<std::string> followedBySystemFolders(std::vector<std::string> folders) {
    folders.insert(folders.end(), systemFolders.begin(), systemFolders.end());
    return folders;
}

}  // namespace

TEST(TerminalDescription, TheFoldersAreSearchedInNcursesOrder) {
    const struct {
        const char* name;
        TerminfoVariables variables;  // TERMINFO, HOME, TERMINFO_DIRS
        std::vector<std::string> folders;
    } cases[] = {
        {"nothing set", {nullptr, nullptr, nullptr}, systemFolders},
        {"all three, then the system", {"/ti", "/home/u", "/a:/b"}, followedBySystemFolders({"/ti", "/home/u/.terminfo", "/a", "/b"})},
        {"empty TERMINFO and HOME count as unset", {"", "", nullptr}, systemFolders},
        {"an empty TERMINFO_DIRS entry is the system's folder", {nullptr, nullptr, "/a::/b:"},
         followedBySystemFolders({"/a", "/usr/share/terminfo", "/b", "/usr/share/terminfo"})},
        {"TERMINFO_DIRS set but empty", {nullptr, nullptr, ""}, followedBySystemFolders({"/usr/share/terminfo"})},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(terminfoFolders(c.variables), c.folders);
    }
}

// Each case's folder holds entries of made-up types, none of which a system
// folder holds: found only where the variables lead the search.
TEST(TerminalDescription, ATypeIsDescribedOnlyByAnEntryWhereTheSearchLooks) {
    ScratchFolder folder;
    const std::string legacyEntry = std::string("\x1a\x01", 2) + "rest of an entry";
    const std::string wideEntry = std::string("\x1e\x02", 2) + "rest of an entry";
    folder.write("own/v/velmora-test-a", legacyEntry);
    folder.write("own/v/velmora-test-wide", wideEntry);
    folder.write("own/v/velmora-test-junk", "junk");
    folder.write("own/v/velmora-test-short", "\x1a");
    std::filesystem::create_directories(folder.file("own/v/velmora-test-folder/inside"));
    folder.write("home/.terminfo/v/velmora-test-b", legacyEntry);
    folder.write("list/v/velmora-test-c", legacyEntry);
    folder.write("own/velmora-test-d", legacyEntry);  // not in its first letter's folder
    const std::string own = folder.file("own"), home = folder.file("home");
    const std::string list = folder.file("empty") + ":" + folder.file("list");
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
        {"in TERMINFO_DIRS, after an empty folder", nullptr, nullptr, list.c_str(), "velmora-test-c", true},
        {"each place is searched, not only the first", own.c_str(), home.c_str(), list.c_str(), "velmora-test-c", true},
        {"nowhere searched", nullptr, nullptr, nullptr, "velmora-test-a", false},
        {"no entry of that name", own.c_str(), home.c_str(), list.c_str(), "velmora-test-none", false},
        {"a file that is no entry", own.c_str(), nullptr, nullptr, "velmora-test-junk", false},
        {"a file too short for an entry", own.c_str(), nullptr, nullptr, "velmora-test-short", false},
        {"a folder of the entry's name", own.c_str(), nullptr, nullptr, "velmora-test-folder", false},
        {"outside its first letter's folder", own.c_str(), nullptr, nullptr, "velmora-test-d", false},
        {"a name with a slash", own.c_str(), nullptr, nullptr, "v/velmora-test-a", false},
        {"the empty name", own.c_str(), nullptr, nullptr, "", false},
        {"a dot", own.c_str(), nullptr, nullptr, ".", false},
        {"two dots", own.c_str(), nullptr, nullptr, "..", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ScopedEnvironment environment;
        const auto setOrClear = [&](const char* name, const char* value) {
            if (value != nullptr) environment.set(name, value);
            else environment.clear(name);
        };
        setOrClear("TERMINFO", c.terminfo);
        setOrClear("HOME", c.home);
        setOrClear("TERMINFO_DIRS", c.terminfoDirs);
        EXPECT_EQ(hasTerminalDescription(c.type), c.described);
    }
}
