// Code page 437 as the PC shows it: one Unicode character per byte,
// including the glyphs of the control range, so that both terminals of a
// test can be read back as the bytes the door wrote.
#pragma once

#include <cstdint>
#include <string>

/// The glyph of a CP437 byte (0 shows as a blank).
char32_t Cp437Glyph(uint8_t byte);

/// The CP437 byte showing `glyph`, '?' when code page 437 has none.
char Cp437ByteOf(char32_t glyph);

/// `glyph` as UTF-8.
std::string Utf8Of(char32_t glyph);
