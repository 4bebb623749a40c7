// Small text and clock helpers every layer shares, and the door's fixed
// texts. Everything works on code page 437 bytes; only ASCII letters change
// case.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace klinkum {

// The fixed texts of the line.
inline const std::string kCrLf = "\r\n";
inline const std::string kEscText = "\x1b";
inline const std::string kSpaceText = " ";
inline const std::string kBackspaceText = "\b";

/// ASCII letters upper-cased; other bytes as they are.
std::string UpperAscii(std::string text);

bool EndsWith(const std::string& text, const std::string& end);

/// `text` without the bytes below 32 and 127; all others kept in order.
std::string WithoutControlBytes(const std::string& text);

/// The lines of a text, each ended by `lineEnd` (a CR before it is not
/// part of the line); a last line without an end counts.
std::vector<std::string> SplitTextLines(const std::string& text, char lineEnd = '\n');

/// `count` copies of `c`; none for a count below 1.
std::string Repeat(char c, int count);

/// A number as the error log writes it: a blank (or the minus sign), the
/// digits, a blank.
std::string NumberField(int64_t value);

/// Hours x 60 + minutes of a clock text "HH:MM..." (a non-digit counts 0).
int MinuteOfDay(const std::string& time);
/// Hours x 3600 + minutes x 60 + seconds of a clock text "HH:MM:SS".
int32_t SecondsOfDay(const std::string& time);

/// The same for the clock now.
int MinuteOfDayNow();
int32_t SecondsSinceMidnight();

/// `value` held to the 16-bit range.
int16_t ClampToInt16(int64_t value);

}  // namespace klinkum
