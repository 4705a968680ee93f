// File names in messages: as they are, or quoted as a shell quotes them when
// they hold a control character (C0, DEL or C1) or a byte that is no part of
// a UTF-8 character, so that a message stays one line.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "TestSupport.h"
#include "host/NameText.h"

using namespace std::string_literals;

namespace {

// What bash makes of the text as a word of a command: the name itself again,
// when the quoting is right.
std::string readByBash(const std::string& word) {
    ScratchDirectory directory;
    const std::string script = directory.write("print.sh", "printf %s " + word + "\n");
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
        {"a four-byte character stays", "\xf0\x9f\x98\x80.ch8", "\xf0\x9f\x98\x80.ch8"},
        // 0x9B inside a well-formed character is no control: U+015B.
        {"a continuation byte 0x9b stays", "\xc5\x9b.ch8", "\xc5\x9b.ch8"},
        {"U+00A0, the first character past C1, stays", "a\xc2\xa0" "b", "a\xc2\xa0" "b"},
        {"CSI as UTF-8 (U+009B)", "a\xc2\x9b" "2Jb", "'a'$'\\302\\233''2Jb'"},
        {"U+0080, the first C1 control", "\xc2\x80", "$'\\302\\200'"},
        {"a lone byte 0x9b", "a\x9b" "2J", "'a'$'\\233''2J'"},
        {"a Latin-1 byte", "caf\xe9", "'caf'$'\\351'"},
        {"an overlong ESC", "\xc0\x9b", "$'\\300'$'\\233'"},
        {"a surrogate", "\xed\xa0\x80", "$'\\355'$'\\240'$'\\200'"},
        {"a character cut at the end", "ab\xe2\x82", "'ab'$'\\342'$'\\202'"},
        {"a lead byte before a quote", "\xc3'", "$'\\303'\\'"},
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
