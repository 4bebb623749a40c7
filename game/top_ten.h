// The month's top ten (module BLTSUBS): the score file and both bulletins.
#pragma once

#include <cstdint>

/// Enters the caller's monthly score into the top ten and rewrites the
/// score file and both bulletins.
void UpdateTopTen(int32_t score);
