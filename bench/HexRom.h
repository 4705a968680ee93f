// ROM images written as annotated hex (bench/roms/): on each line, the hex
// digits before a '#' are the bytes, spaces between them allowed.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// The bytes of the file; a file that cannot be read ends the program with a
// message.
std::vector<std::uint8_t> readHexRom(const std::string& path);
