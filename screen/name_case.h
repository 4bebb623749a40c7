// Capitalisation of names for greetings and bulletins.
#pragma once

#include <string>

namespace klinkum {

/// Proper case, and a final " Ii", " Iii" or " Iv" in upper case when the
/// name has at least two blanks.
void NameCase(std::string& text);

/// A NameCase'd copy.
std::string NameCaseCopy(const std::string& text);

}  // namespace klinkum
