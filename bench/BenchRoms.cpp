#include "BenchRoms.h"

#include <stdlib.h>

#include <filesystem>
#include <fstream>

const std::vector<std::uint8_t> computeRom = {
    0xA3, 0x00,  // 200: I = 0x300, scratch memory
    0x61, 0x03,  // 202: V1 = 3
    0x70, 0x01,  // 204: loop: V0 += 1
    0x80, 0x14,  // 206: V0 += V1, VF = carry
    0x82, 0x03,  // 208: V2 ^= V0
    0x30, 0x00,  // 20A: skip the call when V0 == 0
    0x22, 0x1A,  // 20C: call 21A
    0xF0, 0x33,  // 20E: decimal digits of V0 at I, I+1, I+2
    0xF2, 0x55,  // 210: store V0..V2 at I
    0xF2, 0x65,  // 212: load V0..V2 from I
    0x40, 0x07,  // 214: skip the timer load unless V0 == 7
    0xF1, 0x15,  // 216: DT = V1
    0x12, 0x04,  // 218: jump to loop
    0x83, 0x24,  // 21A: V3 += V2, VF = carry
    0x00, 0xEE,  // 21C: return
};

const std::vector<std::uint8_t> oneSpriteRom = {
    0x60, 0x0A,  // 200: V0 = 10, the digit A
    0xF0, 0x29,  // 202: I = glyph of digit V0
    0x61, 0x08,  // 204: V1 = 8
    0xD1, 0x15,  // 206: draw 5 rows at (V1, V1)
    0x00, 0xFD,  // 208: hold here
};

namespace {

// Made on first use, removed with its files when the program ends.
struct ScratchFolder {
    std::string path;
    ScratchFolder() {
        std::string pattern = (std::filesystem::temp_directory_path() / "velmora-bench-XXXXXX").string();
        path = ::mkdtemp(pattern.data());
    }
    ~ScratchFolder() {
        std::error_code ignored;
        std::filesystem::remove_all(path, ignored);
    }
};

}  // namespace

std::string writeScratchFile(const std::string& name, const std::vector<std::uint8_t>& bytes) {
    static const ScratchFolder folder;
    const std::string path = folder.path + "/" + name;
    std::ofstream file(path, std::ios::binary);
    file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return path;
}
