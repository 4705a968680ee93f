/*
 * Makes a uniquely named directory on construction, writes test files beneath it and removes the
 * whole tree on destruction.
 */
#include "ScratchDirectory.h"

#include <stdlib.h>

#include <filesystem>
#include <fstream>

ScratchDirectory::ScratchDirectory() {
    // mkdtemp replaces the six X's in place, so it needs a writable string of its own.
    std::string pattern = (std::filesystem::temp_directory_path() / "velmora-test-XXXXXX").string();
    root = ::mkdtemp(pattern.data());
}

ScratchDirectory::~ScratchDirectory() {
    // Passing an error_code keeps a failed removal from throwing out of the destructor.
    std::error_code ignored;
    std::filesystem::remove_all(root, ignored);
}

std::string ScratchDirectory::write(const std::string& name, const std::string& bytes) const {
    const std::filesystem::path target = std::filesystem::path(root) / name;
    std::filesystem::create_directories(target.parent_path());
    // The temporary stream closes at the end of this statement, so the bytes are written out
    // before the path is returned.
    std::ofstream(target, std::ios::binary) << bytes;
    return target.string();
}

std::string repeated(const std::string& text, std::size_t times) {
    std::string all;
    all.reserve(text.size() * times);
    for (std::size_t k = 0; k < times; ++k) all += text;
    return all;
}
