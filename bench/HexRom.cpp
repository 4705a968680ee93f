/*
 * Turns annotated hex text into bytes by gathering the digits of all lines first and pairing them
 * afterwards.
 */
#include "HexRom.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <fstream>

std::vector<std::uint8_t> readHexRom(const std::string& path) {
    std::ifstream file(path);
    if (!file) {
        std::fprintf(stderr, "%s: cannot be read\n", path.c_str());
        std::exit(1);
    }
    std::string digits;
    for (std::string line; std::getline(file, line);) {
        // Without a '#', find returns npos and substr keeps the whole line.
        for (char c : line.substr(0, line.find('#'))) {
            if (std::isxdigit(static_cast<unsigned char>(c))) digits += c;
        }
    }
    std::vector<std::uint8_t> bytes;
    // An unpaired last digit adds no byte.
    for (std::size_t k = 0; k + 1 < digits.size(); k += 2) {
        bytes.push_back(static_cast<std::uint8_t>(std::stoi(digits.substr(k, 2), nullptr, 16)));
    }
    return bytes;
}
