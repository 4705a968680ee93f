#include "BenchRoms.h"

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "RomFile.h"

namespace {

// A ROM of bench/roms/, as the build writes it.
std::vector<std::uint8_t> benchRom(const std::string& name) {
    return readRomFile(std::string(VELMORA_BENCH_ROMS) + "/" + name);
}

}  // namespace

const std::vector<std::uint8_t> computeRom = benchRom("compute.ch8");

const std::vector<std::uint8_t> oneSpriteRom = {
    0x60, 0x0A,  // 200: V0 = 10, the digit A
    0xF0, 0x29,  // 202: I = glyph of digit V0
    0x61, 0x08,  // 204: V1 = 8
    0xD1, 0x15,  // 206: draw 5 rows at (V1, V1)
    0x00, 0xFD,  // 208: hold here
};

namespace {

// Made on first use, removed with its files when the program ends.
struct ScratchDirectory {
    std::string path;
    ScratchDirectory() {
        std::string pattern = (std::filesystem::temp_directory_path() / "velmora-bench-XXXXXX").string();
        path = ::mkdtemp(pattern.data());
    }
    ~ScratchDirectory() {
        std::error_code ignored;
        std::filesystem::remove_all(path, ignored);
    }
};

}  // namespace

std::string writeScratchFile(const std::string& name, const std::vector<std::uint8_t>& bytes) {
    static const ScratchDirectory directory;
    const std::string path = directory.path + "/" + name;
    std::ofstream file(path, std::ios::binary);
    file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return path;
}
