#include "screen/name_case.h"

#include <algorithm>

#include "platform/bios.h"
#include "platform/text.h"

namespace klinkum {

void NameCase(std::string& text) {
  ProperCase(text);
  // Roman numerals after a surname; a single blank ("Henry Iv") is taken
  // for a first name and a surname.
  const bool numeral = EndsWith(text, " Ii") || EndsWith(text, " Iii") || EndsWith(text, " Iv");
  if (!numeral || std::count(text.begin(), text.end(), ' ') < 2) return;
  for (size_t i = text.rfind(' ') + 1; i < text.size(); ++i) {
    if (text[i] >= 'a' && text[i] <= 'z') text[i] = static_cast<char>(text[i] - 'a' + 'A');
  }
}

std::string NameCaseCopy(const std::string& text) {
  std::string copy = text;
  NameCase(copy);
  return copy;
}

}  // namespace klinkum
