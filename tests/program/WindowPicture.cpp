#include "WindowPicture.h"

#include <sstream>

const std::vector<std::uint8_t> watchRom = {
    0x00, 0xFF,  // 200  high resolution
    0xA2, 0x22,  // 202  I = cross
    0x60, 0x01,  // 204  V0 = 1
    0x61, 0x02,  // 206  V1 = 2
    0xD0, 0x13,  // 208  draw the cross at (1, 2): the first frame, on black
    0x62, 0x05,  // 20A  V2 = 5, the key watched
    0x63, 0x08,  // 20C  V3 = 8
    0xA2, 0x25,  // 20E  I = bar
    0xE2, 0xA1,  // 210  skip unless key 5 is held
    0x12, 0x16,  // 212  held: go to 216
    0x12, 0x10,  // 214  not held: look again
    0xD3, 0x11,  // 216  draw the bar at (8, 2)
    0xE2, 0x9E,  // 218  skip while key 5 is held
    0x12, 0x1E,  // 21A  released: go to 21E
    0x12, 0x18,  // 21C  still held: look again
    0xD3, 0x11,  // 21E  draw the bar again, which takes it off
    0x12, 0x10,  // 220  wait for the next press
    0xA0,        // 222  cross  #.#
    0x40,        //             .#.
    0xA0,        //             #.#
    0xF0,        // 225  bar    ####
};

namespace {

const char* const cross[] = {
    ".............",
    ".............",
    ".#.#.........",
    "..#..........",
    ".#.#.........",
};
const char* const crossAndBar[] = {
    ".............",
    ".............",
    ".#.#....####.",
    "..#..........",
    ".#.#.........",
};

}  // namespace

Rgb565 from8Bit(int r, int g, int b) {
    return {r >> 3, g >> 2, b >> 3};
}
const Rgb565 black = from8Bit(0, 0, 0);
const Rgb565 white = from8Bit(255, 255, 255);
const Rgb565 grey = from8Bit(30, 30, 30);
const Rgb565 unreadable = {-1, -1, -1};

std::optional<PixelImage> fromPpm(const std::string& bytes) {
    std::istringstream in(bytes);
    std::string magic;
    PixelImage image;
    int maximum = 0;
    in >> magic >> image.width >> image.height >> maximum;
    if (!in || magic != "P6" || image.width <= 0 || image.height <= 0 || maximum != 255) return std::nullopt;
    in.get();  // the one blank after the header
    const std::size_t start = static_cast<std::size_t>(in.tellg());
    const std::size_t count = static_cast<std::size_t>(image.width) * static_cast<std::size_t>(image.height);
    if (bytes.size() < start + 3 * count) return std::nullopt;
    image.pixels.reserve(count);
    for (std::size_t k = 0; k < count; ++k) {
        const auto component = [&](int c) { return static_cast<unsigned char>(bytes[start + 3 * k + c]); };
        image.pixels.push_back(from8Bit(component(0), component(1), component(2)));
    }
    return image;
}

std::string expectedCells(const char* const* art, int artRows) {
    std::string all;
    for (int y = 0; y < rows; ++y) {
        std::string row(columns, '.');
        if (y < artRows) row.replace(0, std::string(art[y]).size(), art[y]);
        all += row + "\n";
    }
    return all;
}

std::string cellsOf(const Screenshot& shot, Rgb565 background) {
    std::string all;
    for (int y = 0; y < rows; ++y) {
        for (int x = 0; x < columns; ++x) {
            bool allWhite = true, allBackground = true;
            for (int dy = 0; dy < 2; ++dy) {
                for (int dx = 0; dx < 2; ++dx) {
                    const Rgb565 c = shot.at(areaLeft + 2 * x + dx, areaTop + 2 * y + dy);
                    allWhite = allWhite && c == white;
                    allBackground = allBackground && c == background;
                }
            }
            all += allWhite ? '#' : allBackground ? '.' : '?';
        }
        all += '\n';
    }
    return all;
}

int nonBlackOutsideArea(const Screenshot& shot) {
    int count = 0;
    for (int y = 0; y < windowHeight; ++y) {
        for (int x = 0; x < windowWidth; ++x) {
            const bool inside = x >= areaLeft && x < areaLeft + areaWidth && y >= areaTop && y < areaTop + areaHeight;
            if (!inside && !(shot.at(x, y) == black)) ++count;
        }
    }
    return count;
}

const std::string crossCells = expectedCells(cross, 5);
const std::string crossAndBarCells = expectedCells(crossAndBar, 5);

PatternRom patternRom() {
    constexpr int blockColumns = columns / 8, blockRows = rows / 8;
    constexpr int codeBytes = 2 + blockColumns * blockRows * 8 + 2;
    std::vector<std::uint8_t> code, sprites;
    const auto instruction = [&code](int opcode) {
        code.push_back(static_cast<std::uint8_t>(opcode >> 8));
        code.push_back(static_cast<std::uint8_t>(opcode));
    };
    std::uint32_t random = 1;
    std::vector<std::string> picture(rows, std::string(columns, '.'));
    instruction(0x00FF);  // high resolution
    for (int by = 0; by < blockRows; ++by) {
        for (int bx = 0; bx < blockColumns; ++bx) {
            instruction(0x6000 | (bx * 8));                                       // V0 = x
            instruction(0x6100 | (by * 8));                                       // V1 = y
            instruction(0xA000 | (0x200 + codeBytes + static_cast<int>(sprites.size())));  // I = the block's rows
            instruction(0xD018);                                                  // draw 8 rows at (V0, V1)
            for (int row = 0; row < 8; ++row) {
                random = random * 1103515245u + 12345u;
                const std::uint8_t bits = static_cast<std::uint8_t>(random >> 16);
                sprites.push_back(bits);
                for (int bit = 0; bit < 8; ++bit) {
                    if (bits & (0x80 >> bit)) picture[by * 8 + row][bx * 8 + bit] = '#';
                }
            }
        }
    }
    instruction(0x1000 | (0x200 + codeBytes - 2));  // jump to itself
    PatternRom rom;
    rom.bytes.assign(code.begin(), code.end());
    rom.bytes.append(sprites.begin(), sprites.end());
    for (const std::string& row : picture) rom.cells += row + "\n";
    return rom;
}
