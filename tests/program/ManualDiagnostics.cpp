#include "ManualDiagnostics.h"

#include <fstream>
#include <map>
#include <optional>

namespace {

enum class Font { Roman, Bold, Italic };

struct Piece {
    Font font;
    std::string text;
};

// What an italic part stands for, by the name the page gives it; any other
// name stands for any text, even none (the empty ROM path).
std::string variablePattern(const std::string& name) {
    // A reason stops at a colon or semicolon, so in "No such file or directory; left out" it
    // covers only the part before the semicolon and the rest must match as fixed text.
    static const std::map<std::string, std::string> patterns = {
        {"opcode", "[0-9a-f]+"},   // the machine's numbers: lowercase hex, no prefix
        {"address", "[0-9a-f]+"},
        {"n", "[0-9]+"},
        {"code", "-?[0-9]+(\\.\\.\\. \\([0-9]+ digits\\))?"},
        {"reason", "[A-Z][^:;]*"},  // strerror's text
    };
    const auto found = patterns.find(name);
    return found != patterns.end() ? found->second : ".*";
}

// Puts a backslash before each character with a meaning in a regex, so that "a.b (c)" becomes
// "a\.b \(c\)" and matches only itself.
std::string escapedForRegex(const std::string& text) {
    std::string escaped;
    for (const char c : text) {
        if (std::string("\\^$.|?*+()[]{}").find(c) != std::string::npos) escaped += '\\';
        escaped += c;
    }
    return escaped;
}

// The macro's arguments: separated by spaces, a quoted one taken whole
// ("" inside it is one quote).
std::vector<std::string> macroArguments(const std::string& rest) {
    std::vector<std::string> arguments;
    std::size_t at = 0;
    while (at < rest.size()) {
        if (rest[at] == ' ') {
            ++at;
            continue;
        }
        std::string argument;
        if (rest[at] == '"') {
            // A doubled quote adds one quote and skips both characters, a single one ends the
            // argument: "say ""hi"" now" in quotes gives say "hi" now. An empty pair of quotes
            // still yields an empty argument, which keeps its turn in the alternation of fonts.
            for (++at; at < rest.size(); ++at) {
                if (rest[at] == '"' && at + 1 < rest.size() && rest[at + 1] == '"') argument += rest[++at];
                else if (rest[at] == '"') break;
                else argument += rest[at];
            }
            ++at;
        } else {
            while (at < rest.size() && rest[at] != ' ') argument += rest[at++];
        }
        arguments.push_back(argument);
    }
    return arguments;
}

Font fontOf(char letter) {
    return letter == 'B' ? Font::Bold : letter == 'I' ? Font::Italic : Font::Roman;
}

// Appends the text in the font, with its escapes read; false at an escape
// this reader does not know.
bool appendText(std::vector<Piece>& pieces, Font font, const std::string& text) {
    // Both fonts are kept because \fP goes back to the font before the last change: from Roman,
    // \fI makes Italic current and Roman previous, and \fP swaps them again.
    Font current = font, previous = font;
    const auto put = [&](const std::string& s) {
        // Text in an unchanged font joins the last piece, even across calls, so an italic name
        // stays one piece and gets one pattern.
        if (pieces.empty() || pieces.back().font != current) pieces.push_back({current, ""});
        pieces.back().text += s;
    };
    static const std::map<std::string, std::string> characters = {
        {"-", "-"}, {"e", "\\"}, {"&", ""}, {" ", " "}, {"(aq", "'"}, {"(mu", "\xc3\x97"},
        {"(lq", "\xe2\x80\x9c"}, {"(rq", "\xe2\x80\x9d"},
    };
    for (std::size_t at = 0; at < text.size(); ++at) {
        if (text[at] != '\\') {
            put(std::string(1, text[at]));
            continue;
        }
        if (at + 2 < text.size() && text[at + 1] == 'f') {  // a change of font
            const char letter = text[at + 2];
            const Font next = letter == 'P' ? previous : fontOf(letter);
            previous = current;
            current = next;
            at += 2;
            continue;
        }
        // An escape is one character after the backslash, or three when it opens with a
        // parenthesis, as in \(aq. A backslash at the very end looks up the empty string, which is
        // not in the table, and so fails.
        const std::size_t length = at + 1 < text.size() && text[at + 1] == '(' ? 3 : 1;
        const auto found = characters.find(text.substr(at + 1, length));
        if (found == characters.end()) return false;
        put(found->second);
        at += length;
    }
    return true;
}

// The pieces of a tag line, or nothing where it cannot be read.
std::optional<std::vector<Piece>> tagPieces(const std::string& line) {
    std::vector<Piece> pieces;
    if (line.empty() || line[0] != '.') {
        if (!appendText(pieces, Font::Roman, line)) return std::nullopt;
        return pieces;
    }
    const std::size_t space = line.find(' ');
    // For ".BR a b" the space is at 3, so the name is the two characters after the dot.
    const std::string macro = line.substr(1, space == std::string::npos ? std::string::npos : space - 1);
    const std::vector<std::string> arguments =
        macroArguments(space == std::string::npos ? "" : line.substr(space + 1));
    if (macro == "B" || macro == "I") {
        std::string joined;
        for (const std::string& argument : arguments) joined += (joined.empty() ? "" : " ") + argument;
        if (!appendText(pieces, fontOf(macro[0]), joined)) return std::nullopt;
        return pieces;
    }
    if (macro.size() != 2 || std::string("BIR").find(macro[0]) == std::string::npos ||
        std::string("BIR").find(macro[1]) == std::string::npos) {
        return std::nullopt;
    }
    // Two-letter macros alternate their fonts and put no space between arguments: .BR a b c sets a
    // bold, b roman and c bold, shown as abc.
    for (std::size_t k = 0; k < arguments.size(); ++k) {
        if (!appendText(pieces, fontOf(macro[k % 2]), arguments[k])) return std::nullopt;
    }
    return pieces;
}

// For the pieces "Opcode ", italic "opcode" and " is unknown", the shown text is "Opcode <opcode>
// is unknown", the pattern "Opcode ([0-9a-f]+) is unknown" and the fixed length 7 + 11 = 18.
DiagnosticTemplate templateOf(const std::vector<Piece>& pieces, bool programs) {
    DiagnosticTemplate made{"", std::regex(), 0, programs};
    std::string pattern;
    for (const Piece& piece : pieces) {
        if (piece.font == Font::Italic) {
            made.shown += "<" + piece.text + ">";
            pattern += "(" + variablePattern(piece.text) + ")";
        } else {
            made.shown += piece.text;
            made.fixedLength += piece.text.size();
            pattern += escapedForRegex(piece.text);
        }
    }
    made.pattern = std::regex(pattern);
    return made;
}

// The pattern asks for the end of the text, then a character, then the start, so it matches no
// line; the entry only carries its message.
DiagnosticTemplate unreadable(const std::string& line) {
    return {"a tag this test cannot read: " + line, std::regex("$.^"), 0, true};
}

}  // namespace

std::vector<DiagnosticTemplate> manualDiagnostics(const std::string& pagePath) {
    std::ifstream page(pagePath);
    std::vector<DiagnosticTemplate> templates;
    bool inSection = false, programs = true, tagNext = false;
    for (std::string line; std::getline(page, line);) {
        if (line.rfind(".SH", 0) == 0) {
            inSection = line == ".SH DIAGNOSTICS";
            continue;
        }
        if (!inSection) continue;
        // Each subsection sets the flag anew, so the tags after a foreign one count as the
        // program's own again.
        if (line.rfind(".SS", 0) == 0) programs = line != ".SS \"Lines of other programs\"";
        // The tag is the line after .TP or .TQ, so the flag set at the bottom of one pass is used
        // in the next.
        if (tagNext) {
            tagNext = false;
            const std::optional<std::vector<Piece>> pieces = tagPieces(line);
            if (!pieces) {
                templates.push_back(unreadable(line));
                return templates;
            }
            templates.push_back(templateOf(*pieces, programs));
        }
        if (line == ".TP" || line == ".TQ") tagNext = true;
    }
    return templates;
}

// The pattern must cover the whole line. On equal fixed lengths the earlier template wins. The
// pointer leads into the caller's vector and lasts only as long as that is unchanged.
const DiagnosticTemplate* templateFor(const std::vector<DiagnosticTemplate>& templates, const std::string& line) {
    const DiagnosticTemplate* best = nullptr;
    for (const DiagnosticTemplate& candidate : templates) {
        if (!std::regex_match(line, candidate.pattern)) continue;
        if (best == nullptr || candidate.fixedLength > best->fixedLength) best = &candidate;
    }
    return best;
}

std::vector<std::string> wholeLines(const std::string& text) {
    std::vector<std::string> lines;
    for (std::size_t start = 0, end; (end = text.find('\n', start)) != std::string::npos; start = end + 1) {
        const bool carriageReturn = end > start && text[end - 1] == '\r';  // Xlib ends some lines in CR LF
        lines.push_back(text.substr(start, end - start - (carriageReturn ? 1 : 0)));
    }
    return lines;
}
