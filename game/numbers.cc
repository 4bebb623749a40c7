/*
 * Reads numbers out of free text and writes them back: blanks are dropped, the longest plain
 * decimal start is measured, and just that stretch goes to strtod, so "0x1F" reads as 0, not 31.
 */
#include "game/numbers.h"

#include <cctype>
#include <cstdlib>

namespace klinkum::game {

double LeadingNumber(const std::string& text) {
  std::string compact;
  for (char c : text)
    if (c != ' ' && c != '\t') compact += c;

  // Only the plain decimal form: no hexadecimal, no "inf" or "nan".
  size_t end = 0;
  auto digitAt = [&](size_t i) {
    return i < compact.size() && std::isdigit(static_cast<unsigned char>(compact[i]));
  };
  if (end < compact.size() && (compact[end] == '+' || compact[end] == '-')) end++;
  size_t mantissaStart = end;
  while (digitAt(end)) end++;
  if (end < compact.size() && compact[end] == '.') {
    end++;
    while (digitAt(end)) end++;
  }
  bool hasDigits = false;
  for (size_t i = mantissaStart; i < end; i++)
    if (std::isdigit(static_cast<unsigned char>(compact[i]))) hasDigits = true;
  // Catches "", "-" and "." here, so strtod is handed at least one digit.
  if (!hasDigits) return 0;
  if (end < compact.size() && (compact[end] == 'E' || compact[end] == 'e')) {
    size_t exponent = end + 1;
    if (exponent < compact.size() && (compact[exponent] == '+' || compact[exponent] == '-'))
      exponent++;
    // An exponent counts once a digit follows: "2e1" gives 20, while "2e+" leaves end at 1 and
    // gives 2.
    if (digitAt(exponent)) {
      end = exponent;
      while (digitAt(end)) end++;
    }
  }
  // Overflow gives plus or minus HUGE_VAL, far outside every range we check.
  return std::strtod(compact.substr(0, end).c_str(), nullptr);
}

std::string SignedText(int32_t value) {
  std::string digits = std::to_string(value);
  return value >= 0 ? " " + digits : digits;
}

}  // namespace klinkum::game
