#include "machine/NameText.h"

#include <algorithm>

namespace {

bool isControl(char c) {
    const unsigned char byte = static_cast<unsigned char>(c);
    return byte < 0x20 || byte == 0x7F;
}

// A control character in bash's $'...' form: the usual letters where the
// shell has one, three octal digits otherwise.
std::string ansiCQuoted(char c) {
    switch (c) {
    case '\n': return "$'\\n'";
    case '\t': return "$'\\t'";
    case '\r': return "$'\\r'";
    default: break;
    }
    const unsigned char byte = static_cast<unsigned char>(c);
    const char octal[] = {'$', '\'', '\\', static_cast<char>('0' + (byte >> 6)),
                          static_cast<char>('0' + ((byte >> 3) & 7)), static_cast<char>('0' + (byte & 7)), '\'', '\0'};
    return octal;
}

}  // namespace

std::string nameText(const std::string& name) {
    if (std::none_of(name.begin(), name.end(), isControl)) return name;
    // Runs of ordinary characters go between single quotes; a single quote
    // and each control character are written outside them.
    std::string quoted;
    bool insideQuotes = false;
    for (const char c : name) {
        const bool ordinary = !isControl(c) && c != '\'';
        if (ordinary != insideQuotes) {
            quoted += '\'';
            insideQuotes = ordinary;
        }
        if (ordinary) quoted += c;
        else if (c == '\'') quoted += "\\'";
        else quoted += ansiCQuoted(c);
    }
    if (insideQuotes) quoted += '\'';
    return quoted;
}
