/*
 * Peels off low nibbles, prepending each digit.
 */
#include "machine/HexText.h"

std::string hexText(unsigned value) {
    static const char digits[] = "0123456789abcdef";
    std::string text;
    // Runs once even for 0, giving "0".
    do {
        text.insert(text.begin(), digits[value & 0xF]);
        value >>= 4;
    } while (value != 0);
    return text;
}
