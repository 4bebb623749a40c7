// Code page 437, the door's character set, against Unicode: the local
// terminal shows cells as UTF-8 and sends typed characters as UTF-8.
#pragma once

#include <cstdint>
#include <string>

/// The Unicode character each byte shows on a PC screen (0 shows as a blank,
/// 1..31 and 127 as their PC glyphs).
extern const char16_t Cp437Unicode[256];

/// The printable byte for a typed character: 32..126 as they are, others
/// from the upper half; 0 when code page 437 has none.
uint8_t Cp437FromUnicode(char32_t code);

/// Code page 437 text as UTF-8, for files read outside the door (web pages,
/// JSON); byte 0 becomes a blank.
std::string Utf8FromCp437(const std::string& text);
