// Any text through the colour-code expansion: the plain form is always the
// coloured form without its colour sequences, and never more than the text.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "screen/color_codes.h"

using namespace klinkum;

namespace {

std::string WithoutColorSequences(const std::string& coloured) {
  std::string visible;
  for (size_t i = 0; i < coloured.size(); ++i) {
    if (coloured[i] != '\x1b') {
      visible += coloured[i];
      continue;
    }
    size_t end = coloured.find('m', i);
    if (end == std::string::npos || coloured[i + 1] != '[') std::abort();
    for (size_t k = i + 2; k < end; ++k) {
      if (!(coloured[k] == ';' || (coloured[k] >= '0' && coloured[k] <= '9'))) std::abort();
    }
    i = end;
  }
  return visible;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 4) return 0;
  const int16_t fg = static_cast<int8_t>(data[0]);
  const int16_t bg = static_cast<int8_t>(data[1]);
  const bool blink = data[2] & 1;
  const bool codes = data[3] & 1;
  const bool literal = (data[3] >> 1) & 1;
  std::string text(reinterpret_cast<const char*>(data) + 4, size - 4);
  for (char& c : text) {
    if (c == '\x1b') c = ' ';  // the text's own escapes would look like sequences
  }

  const TextForms forms = ExpandColorCodes(text, {.fg = fg, .bg = bg, .blink = blink, .codes = codes && !literal});
  if (WithoutColorSequences(forms.Coloured) != forms.Plain) std::abort();
  if (forms.Plain.size() > text.size()) std::abort();
  if ((codes == 0 || literal != 0) && forms.Plain != text) std::abort();
  // What is left of the text keeps its order.
  size_t at = 0;
  for (char c : forms.Plain) {
    at = text.find(c, at);
    if (at == std::string::npos) std::abort();
    ++at;
  }
  return 0;
}
