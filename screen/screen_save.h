// Copying the local screen into a screen image.
#pragma once

#include <array>
#include <cstdint>

namespace klinkum {

/// 2000 cells, 80 a row, rows 1..25: character low byte, attribute high byte.
using ScreenImage = std::array<uint16_t, 2000>;

/// Fills `image` from the local screen.
void SaveScreen(ScreenImage& image);

}  // namespace klinkum
