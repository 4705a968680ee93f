// Writes any byte string as the key mapping file of a ROM and loads it the
// way start-up does; then every input code from -1 to 300 is pressed. The key
// map must give each code 0-17 its entry and every other code no key.
#include <stdlib.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <string>

#include "FuzzSupport.h"
#include "machine/Cpu.h"

namespace {

std::string directory;
std::string mappingPath;  // the stem of romPath
std::string romPath;

void removeDirectory() {
    ::unlink(mappingPath.c_str());
    ::rmdir(directory.c_str());
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    silenceDiagnostics();
    // No '.' in the directory's name, so the ROM's first '.' is the one before "ch8".
    char pattern[] = "/tmp/velmora-keymap-fuzz-XXXXXX";
    if (::mkdtemp(pattern) == nullptr) std::abort();
    directory = pattern;
    mappingPath = directory + "/game";
    romPath = mappingPath + ".ch8";
    std::atexit(removeDirectory);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::FILE* file = std::fopen(mappingPath.c_str(), "wb");
    if (file == nullptr) std::abort();
    if (size != 0 && std::fwrite(data, 1, size, file) != size) std::abort();
    std::fclose(file);

    Cpu cpu;
    cpu.loadKeyMapping(romPath);
    for (int code = -1; code <= 300; ++code) {
        cpu.setKey(code);
        const std::uint8_t expected = code >= 0 && code < inputCodeCount ? cpu.keyMap[code] : NoKey;
        if (cpu.currentKey != expected) std::abort();
    }
    return 0;
}
