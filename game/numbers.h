// Numbers as the game reads and writes them in text: answers typed by the
// caller, scores in the score file, numbers on the screen.
#pragma once

#include <cstdint>
#include <string>

namespace klinkum::game {

/// The number a text begins with, blanks anywhere ignored ("12abc" 12,
/// " 1 2" 12, "abc" 0); an optional sign, digits, a fraction, an exponent.
double LeadingNumber(const std::string& text);

/// Signed decimal text with one leading blank for 0 or more (5 gives " 5").
std::string SignedText(int32_t value);

}  // namespace klinkum::game
