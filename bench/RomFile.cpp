/*
 * Reads a whole file into a byte vector, ending the program with status 1 if it cannot be opened.
 */
#include "RomFile.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>

std::vector<std::uint8_t> readRomFile(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        std::fprintf(stderr, "%s: cannot be read\n", path.c_str());
        std::exit(1);
    }
    // Stream buffer iterators skip no whitespace bytes.
    return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}
