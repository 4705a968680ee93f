// ROM images as the build writes them from their annotated hex
// (cmake/HexRoms.cmake): the bytes of a file.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// The bytes of the file; a file that cannot be read ends the program with a
// message.
std::vector<std::uint8_t> readRomFile(const std::string& path);
