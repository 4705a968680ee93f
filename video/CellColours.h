// The picture's colours: lit cells white on the picture area's dark grey.
// The grey is painted after each frame is shown (Display::present), so the
// first frame after start or after a clear shows on black instead.
#pragma once

#include <cstdint>

struct CellColour {
    std::uint8_t r, g, b;
};

constexpr CellColour litCellColour = {255, 255, 255};
constexpr CellColour pictureBackgroundColour = {30, 30, 30};
