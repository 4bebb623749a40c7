/*
 * Byte-wise text helpers and clock arithmetic without any state of their own. The clock functions
 * read digits at fixed positions through TwoDigitsAt, and the two for the present time pass
 * TimeText() to the same parsers. Malformed clock text is not reported: it just counts as zeros.
 */
#include "platform/text.h"

#include <algorithm>

#include "platform/clock.h"

namespace klinkum {

namespace {

// Each position is judged alone, so "1x" gives 10, and a text too short is never read past its
// end.
int TwoDigitsAt(const std::string& text, size_t at) {
  auto digit = [&](size_t i) {
    return i < text.size() && text[i] >= '0' && text[i] <= '9' ? text[i] - '0' : 0;
  };
  return digit(at) * 10 + digit(at + 1);
}

}  // namespace

std::string UpperAscii(std::string text) {
  for (char& c : text)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return text;
}

bool EndsWith(const std::string& text, const std::string& end) {
  // The size check comes first because the unsigned subtraction would wrap around for a longer
  // `end`.
  return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

std::string WithoutControlBytes(const std::string& text) {
  std::string kept;
  for (char c : text) {
    // Where char is signed, bytes from 128 up would compare as negative and be dropped without
    // this cast.
    const auto byte = static_cast<unsigned char>(c);
    if (byte >= 32 && byte != 127) kept += c;
  }
  return kept;
}

std::vector<std::string> SplitTextLines(const std::string& text, char lineEnd) {
  std::vector<std::string> lines;
  size_t start = 0;
  // A line end at the very end adds no empty line, but one in the middle does: "a\n\nb" gives "a",
  // "" and "b", and an empty text gives no lines.
  while (start < text.size()) {
    size_t end = text.find(lineEnd, start);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(start, end - start);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
    start = end + 1;
  }
  return lines;
}

std::string Repeat(char c, int count) { return std::string(std::max(count, 0), c); }

std::string NumberField(int64_t value) { return (value >= 0 ? " " : "") + std::to_string(value) + " "; }

// Neither the separator nor the range is checked: "99:99" gives 6039.
int MinuteOfDay(const std::string& time) { return TwoDigitsAt(time, 0) * 60 + TwoDigitsAt(time, 3); }

int32_t SecondsOfDay(const std::string& time) {
  return TwoDigitsAt(time, 0) * 3600 + TwoDigitsAt(time, 3) * 60 + TwoDigitsAt(time, 6);
}

int MinuteOfDayNow() { return MinuteOfDay(TimeText()); }

int32_t SecondsSinceMidnight() { return SecondsOfDay(TimeText()); }

int16_t ClampToInt16(int64_t value) {
  return static_cast<int16_t>(std::clamp<int64_t>(value, INT16_MIN, INT16_MAX));
}

}  // namespace klinkum
