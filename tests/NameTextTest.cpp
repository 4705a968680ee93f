// File names in messages: as they are, or quoted as a shell quotes them when
// they hold a control character, so that a message stays one line.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "TestSupport.h"
#include "machine/NameText.h"

using namespace std::string_literals;

namespace {

// What bash makes of the text as a word of a command: the name itself again,
// when the quoting is right.
std::string readByBash(const std::string& word) {
    ScratchFolder folder;
    const std::string script = folder.write("print.sh", "printf %s " + word + "\n");
    std::FILE* shell = ::popen(("/bin/bash '" + script + "'").c_str(), "r");
    if (shell == nullptr) return "(no bash)";
    std::string output;
    char buffer[256];
    std::size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, shell)) > 0) output.append(buffer, n);
    ::pclose(shell);
    return output;
}

}  // namespace

TEST(NameText, ANameWithAControlCharacterIsQuotedAsAShellQuotesIt) {
    const struct {
        const char* name;
        std::string path;
        std::string expected;
    } cases[] = {
        {"an ordinary path", "games/pong.ch8", "games/pong.ch8"},
        {"blanks and quotes are no control characters", "my games/it's.ch8", "my games/it's.ch8"},
        {"the empty name", "", ""},
        {"a newline", "bad\nfile", "'bad'$'\\n''file'"},
        {"a newline first and last", "\nx\n", "$'\\n''x'$'\\n'"},
        {"a single quote beside a tab", "it's\t", "'it'\\''s'$'\\t'"},
        {"a carriage return", "a\rb", "'a'$'\\r''b'"},
        {"an escape sequence", "\x1b[2Jx", "$'\\033''[2Jx'"},
        {"DEL", "a\x7f", "'a'$'\\177'"},
        {"UTF-8 stays", "\xc3\xa9\n", "'\xc3\xa9'$'\\n'"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string text = nameText(c.path);
        EXPECT_EQ(text, c.expected);
        EXPECT_EQ(text.find('\n'), std::string::npos);
        if (!c.path.empty() && text != c.path) {
            EXPECT_EQ(readByBash(text), c.path);
        }
    }
}
