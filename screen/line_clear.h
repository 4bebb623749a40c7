// Blanking parts of a screen row on both screens.
#pragma once

#include <cstdint>

namespace klinkum {

/// Blanks columns 1..column of `row` on background `bg`.
void ClearLineStart(int16_t row, int16_t column, int16_t bg);

/// Erases `row` from `column` to its end on background `bg`.
void ClearToEol(int16_t row, int16_t column, int16_t bg);

}  // namespace klinkum
