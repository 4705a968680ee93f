#include "host/NameText.h"

#include <cstddef>
#include <cstring>

namespace {

unsigned byteAt(const std::string& text, std::size_t at) {
    return static_cast<unsigned char>(text[at]);
}

bool isContinuation(unsigned byte) {
    return (byte & 0xC0) == 0x80;
}

// The length of the well-formed UTF-8 character of two to four bytes that
// starts at text[at], or 0: no overlong form, no surrogate (U+D800-U+DFFF),
// nothing beyond U+10FFFF.
std::size_t multiByteCharacterLength(const std::string& text, std::size_t at) {
    const unsigned lead = byteAt(text, at);
    std::size_t length = 0;
    unsigned secondLow = 0x80, secondHigh = 0xBF;  // the range the lead byte allows its next byte
    if (lead >= 0xC2 && lead <= 0xDF) length = 2;
    else if (lead >= 0xE0 && lead <= 0xEF) length = 3;
    else if (lead >= 0xF0 && lead <= 0xF4) length = 4;
    else return 0;
    if (lead == 0xE0) secondLow = 0xA0;   // below: overlong
    if (lead == 0xED) secondHigh = 0x9F;  // above: surrogates
    if (lead == 0xF0) secondLow = 0x90;   // below: overlong
    if (lead == 0xF4) secondHigh = 0x8F;  // above: beyond U+10FFFF
    if (at + length > text.size()) return 0;
    const unsigned second = byteAt(text, at + 1);
    if (second < secondLow || second > secondHigh) return 0;
    for (std::size_t k = 2; k < length; ++k) {
        if (!isContinuation(byteAt(text, at + k))) return 0;
    }
    return length;
}

// One character of the name, or one byte that is no part of a character.
struct Piece {
    std::size_t length;  // in bytes
    bool quoted;         // written in $'...': a control character or a stray byte
};

Piece pieceAt(const std::string& text, std::size_t at) {
    const unsigned byte = byteAt(text, at);
    if (byte < 0x80) return {1, byte < 0x20 || byte == 0x7F};
    const std::size_t length = multiByteCharacterLength(text, at);
    if (length == 0) return {1, true};
    // U+0080-U+009F, the C1 controls, are 0xC2 0x80 to 0xC2 0x9F.
    return {length, byte == 0xC2 && byteAt(text, at + 1) <= 0x9F};
}

// The bytes of one piece in bash's $'...' form: the usual letters where the
// shell has one, three octal digits otherwise.
std::string ansiCQuoted(const std::string& bytes) {
    static const char named[] = "\n\t\r", letters[] = "ntr";
    std::string quoted = "$'";
    for (const char c : bytes) {
        const unsigned byte = static_cast<unsigned char>(c);
        if (const char* at = c != '\0' ? std::strchr(named, c) : nullptr) {
            quoted += {'\\', letters[at - named]};
        } else {
            quoted += {'\\', static_cast<char>('0' + (byte >> 6)), static_cast<char>('0' + ((byte >> 3) & 7)),
                       static_cast<char>('0' + (byte & 7))};
        }
    }
    return quoted + "'";
}

}  // namespace

std::string nameText(const std::string& name) {
    // Runs of ordinary characters go between single quotes; a single quote
    // and each quoted piece are written outside them.
    std::string quoted;
    bool insideQuotes = false, anyQuoted = false;
    for (std::size_t at = 0; at < name.size();) {
        const Piece piece = pieceAt(name, at);
        const std::string bytes = name.substr(at, piece.length);
        at += piece.length;
        anyQuoted = anyQuoted || piece.quoted;
        const bool ordinary = !piece.quoted && bytes != "'";
        if (ordinary != insideQuotes) {
            quoted += '\'';
            insideQuotes = ordinary;
        }
        if (ordinary) quoted += bytes;
        else if (bytes == "'") quoted += "\\'";
        else quoted += ansiCQuoted(bytes);
    }
    if (insideQuotes) quoted += '\'';
    return anyQuoted ? quoted : name;
}
