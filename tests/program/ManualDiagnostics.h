// The lines the manual page lists under DIAGNOSTICS, read from the page
// itself: each tag of that section (.TP, .TQ) is one line as the program writes it,
// its bold and roman text as written, its italic parts the ones that vary.
// The tags under "Lines of other programs" are lines of the libraries
// beneath SDL, which the program does not write.
#pragma once

#include <cstddef>
// GCC 12 warns inside <regex> itself when the sanitizers are on (a false
// alarm about std::function's move): quiet for this header only.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#include <regex>
#pragma GCC diagnostic pop
#include <string>
#include <vector>

struct DiagnosticTemplate {
    std::string shown;     // as the page shows it, italic parts in <angle brackets>
    std::regex pattern;    // a whole line that it stands for
    std::size_t fixedLength;  // characters of its text that do not vary
    bool programs;         // a line of the program's own
};

// The templates of the page at that path; none when it cannot be read or
// holds no DIAGNOSTICS section. A tag the reader cannot take apart (an
// escape it does not know) ends the list with a template that says so.
std::vector<DiagnosticTemplate> manualDiagnostics(const std::string& pagePath);

// The template that stands for the line and says most of it (the longest
// text that does not vary), or null when none does.
const DiagnosticTemplate* templateFor(const std::vector<DiagnosticTemplate>& templates, const std::string& line);

// The whole lines of the text, without their newlines (or the CR LF that
// ends some of Xlib's); a last line without one (a program killed
// mid-write) is left out.
std::vector<std::string> wholeLines(const std::string& text);
