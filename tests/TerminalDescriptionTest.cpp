// What ncurses makes of TERM, asked of ncurses itself: whether caca may
// start it on that type, and what gives such a terminal back. Each case's
// directory holds entries of made-up types, which no system directory
// holds: found only where the variables lead ncurses' search.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "ScopedEnvironment.h"
#include "ScratchDirectory.h"
#include "host/TerminalDescription.h"

TEST(TerminalDescription, NcursesDescribesOnlyWhatItCanSetUp) {
    std::string xterm;
    for (const char* directory : {"/etc/terminfo", "/lib/terminfo", "/usr/share/terminfo"}) {
        std::ifstream entry(std::string(directory) + "/x/xterm", std::ios::binary);
        if (entry) xterm.assign(std::istreambuf_iterator<char>(entry), std::istreambuf_iterator<char>());
        if (!xterm.empty()) break;
    }
    if (xterm.empty()) GTEST_SKIP() << "this system has no terminal description of xterm";
    ScratchDirectory directory;
    directory.write("own/v/velmora-test-a", xterm);
    directory.write("own/v/velmora-test-short", xterm.substr(0, 40));  // the magic number, a cut body
    directory.write("own/v/velmora-test-junk", "junk");
    directory.write("own/z/z:t", xterm);
    directory.write("home/.terminfo/v/velmora-test-b", xterm);
    directory.write("list/v/velmora-test-c", xterm);
    const std::string own = directory.file("own"), home = directory.file("home");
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
        {"in ~/.terminfo", nullptr, home.c_str(), nullptr, "velmora-test-b", true},
        {"in TERMINFO_DIRS, after an empty directory", nullptr, nullptr, list.c_str(), "velmora-test-c", true},
        {"nowhere searched", nullptr, nullptr, nullptr, "velmora-test-a", false},
        {"no entry of that name", own.c_str(), home.c_str(), list.c_str(), "velmora-test-none", false},
        {"a file that is no entry", own.c_str(), nullptr, nullptr, "velmora-test-junk", false},
        {"an entry with a cut body", own.c_str(), nullptr, nullptr, "velmora-test-short", false},
        {"a name with a ':'", own.c_str(), nullptr, nullptr, "z:t", false},
        {"a name with a slash", own.c_str(), nullptr, nullptr, "v/velmora-test-a", false},
        {"the empty name", own.c_str(), nullptr, nullptr, "", false},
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
        const TerminalDescription description = describeTerminal(c.type);
        EXPECT_EQ(description.described, c.described);
        // xterm's entry turns its mouse reporting off, shows the cursor and
        // leaves the alternate screen, as ncurses' endwin does.
        if (!c.described) {
            EXPECT_EQ(description.undo, "");
            continue;
        }
        for (const char* undo : {"\033[?1049l", "\033[?25h", "1000l"}) {
            EXPECT_NE(description.undo.find(undo), std::string::npos) << undo;
        }
    }
}
