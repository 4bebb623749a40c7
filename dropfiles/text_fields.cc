/*
 * Turns the lines of a text drop file into numbers, flags and times, and back into text. A read
 * starts with ReadFormatLines, which empties the kept problem and remarks and fills the record's
 * DropFileLines; RequireCallerLines then counts those lines, and ReplaceDropFile later hands back
 * the ones beyond the format's own. Text becomes a number through NumericValue, and its callers
 * differ in what they do with a value out of range: raise Overflow, hold it at the bound, or take
 * it as 0.
 */
#include "dropfiles/caller_global.h"
#include "dropfiles/text_fields.h"

#include <algorithm>
#include <limits>

#include "dropfiles/caller_record.h"
#include "platform/clock.h"
#include "platform/errors.h"
#include "platform/failure.h"
#include "platform/files.h"
#include "platform/text.h"

namespace klinkum {

namespace {

// Far beyond every field, small enough that nothing overflows on the way.
constexpr int64_t kNumberLimit = 1000000000000000000LL;

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

template <class Int>
Int InField(int64_t value) {
  // Compared while still 64 bits wide, since a narrowed value would already have wrapped: 32768 as
  // a 16-bit field raises here instead of turning into -32768.
  if (value < std::numeric_limits<Int>::min() || value > std::numeric_limits<Int>::max())
    RaiseFailure(Error::kOverflow);
  return static_cast<Int>(value);
}

bool IsBeyondInt32(int64_t value) {
  return value < std::numeric_limits<int32_t>::min() ||
         value > std::numeric_limits<int32_t>::max();
}

}  // namespace

std::string TrimLeadingBlanks(const std::string& text) {
  size_t start = text.find_first_not_of(' ');
  return start == std::string::npos ? std::string() : text.substr(start);
}

std::string TrimTrailingBlanks(const std::string& text) {
  size_t end = text.find_last_not_of(' ');
  return end == std::string::npos ? std::string() : text.substr(0, end + 1);
}

std::string TrimBlanks(const std::string& text) { return TrimLeadingBlanks(TrimTrailingBlanks(text)); }

int64_t NumericValue(const std::string& text) {
  size_t i = text.find_first_not_of(' ');
  if (i == std::string::npos) return 0;
  bool negative = false;
  if (text[i] == '+' || text[i] == '-') negative = text[i++] == '-';
  int64_t whole = 0;
  // Once ten times the value could pass the limit it sticks there, so a line of any length is read
  // through without overflowing. The digits must still be consumed for the fraction to be found
  // behind them.
  for (; i < text.size() && IsDigit(text[i]); i++)
    whole = whole >= kNumberLimit / 10 ? kNumberLimit : whole * 10 + (text[i] - '0');
  // The fraction only decides the rounding.
  if (i < text.size() && text[i] == '.' && i + 1 < text.size() && IsDigit(text[i + 1])) {
    char first = text[++i];
    bool restNonZero = false;
    for (i++; i < text.size() && IsDigit(text[i]); i++) restNonZero |= text[i] != '0';
    // An exact half goes to the even neighbour: "2.5" gives 2, "3.5" gives 4, while "2.51" gives
    // 3. The sign is applied afterwards, so "-2.5" gives -2.
    bool up = first > '5' || (first == '5' && (restNonZero || whole % 2 == 1));
    if (up) whole = std::min(kNumberLimit, whole + 1);
  }
  return negative ? -whole : whole;
}

int16_t Int16Number(const std::string& text) { return InField<int16_t>(NumericValue(text)); }

int32_t Int32Number(const std::string& text) { return InField<int32_t>(NumericValue(text)); }

int16_t CheckedInt16(int64_t value) { return InField<int16_t>(value); }

int32_t CarriedNumber(const std::string& text) {
  int64_t value = NumericValue(text);
  return static_cast<int32_t>(std::clamp<int64_t>(value, std::numeric_limits<int32_t>::min(),
                                                  std::numeric_limits<int32_t>::max()));
}

int16_t PortNumber(const std::string& portLine) {
  // Some BBS software writes the port as a bare number ("1").
  const bool bare = !portLine.empty() && portLine.find_first_not_of("0123456789") == std::string::npos;
  // Checked before it is narrowed: "COM99999" is no port, not an overflow.
  int64_t port = NumericValue(bare ? portLine : portLine.size() > 3 ? portLine.substr(3) : std::string());
  return port >= 1 && port <= 15 ? static_cast<int16_t>(port) : 0;
}

namespace {

bool StartsWithNumber(const std::string& text) {
  size_t i = text.find_first_not_of(' ');
  if (i == std::string::npos) return false;
  if (text[i] == '-' || text[i] == '+') ++i;
  if (i < text.size() && text[i] == '.') ++i;
  return i < text.size() && text[i] >= '0' && text[i] <= '9';
}

}  // namespace

void CheckPortLine(const std::string& portLine) {
  // Read past a control byte, the port would change once the line goes
  // back without it.
  if (WithoutControlBytes(portLine) != portLine) RaiseFailure(Error::kBadFileNumber);
  if (portLine.empty() || UpperAscii(portLine) == "LOCAL" || StartsWithNumber(portLine)) return;
  if (portLine.size() > 3 && StartsWithNumber(portLine.substr(3))) return;
  RaiseFailure(Error::kBadFileNumber);
}

// "13:45" gives 13 * 60 + 45 = 825. Two characters each can make at most 99 * 60 + 99 = 6039, so
// the cast loses nothing even on a garbled time.
int16_t FieldMinuteOfDay(const std::string& hhmm) {
  std::string hours = hhmm.substr(0, 2);
  std::string minutes = hhmm.size() > 2 ? hhmm.substr(hhmm.size() - 2) : hhmm;
  return static_cast<int16_t>(NumericValue(hours) * 60 + NumericValue(minutes));
}

// The minute is worked out from the text just stored, not from a second look at the clock, so the
// two fields cannot disagree.
void SetLogonTimeToNow(CallerRecord& record) {
  record.LogonTime = TimeText().substr(0, 5);
  record.LogonMinute = FieldMinuteOfDay(record.LogonTime);
}

bool FlagOf(const std::string& line) { return line == "Y"; }

std::string YesNo(bool flag) { return flag ? "Y" : "N"; }

std::string DecimalText(int64_t value) { return std::to_string(value); }

namespace {

std::string Problem;  // why the last drop file read was refused
std::vector<std::string> Remarks;  // what the last read left out or took as 0

}  // namespace

// The result has exactly `count` entries however short the file is, so callers may index it
// freely. Trimming touches only this copy; DropFileLines keeps its blanks for the hand-back.
std::vector<std::string> ReadFormatLines(CallerRecord& record, size_t count, bool trim) {
  Problem.clear();
  Remarks.clear();
  record.DropFileLines = ReadTextLines(record.DropFilePath, {.crOnlyText = true});
  std::vector<std::string> lines(count);
  for (size_t i = 0; i < count && i < record.DropFileLines.size(); i++)
    lines[i] = trim ? TrimBlanks(record.DropFileLines[i]) : record.DropFileLines[i];
  return lines;
}

// The text is stored before the failure is raised, because control does not come back here; it
// stays until the next ReadFormatLines.
void RequireCallerLines(const CallerRecord& record, size_t fewest, const std::string& format) {
  const size_t lines = record.DropFileLines.size();
  if (lines >= fewest) return;
  Problem = format + " has " + std::to_string(lines) + (lines == 1 ? " line" : " lines") +
            "; a caller's name and time need " + std::to_string(fewest);
  RaiseFailure(Error::kInputPastEnd);
}

const std::string& DropFileProblem() { return Problem; }

const std::vector<std::string>& DropFileRemarks() { return Remarks; }

void NoteDropFileRemark(const std::string& remark) { Remarks.push_back(remark); }

// Tells a written "0" from a line such as "abc", which NumericValue also turns into 0.
bool HoldsNumber(const std::string& text) {
  const std::string trimmed = TrimBlanks(text);
  size_t at = !trimmed.empty() && (trimmed[0] == '+' || trimmed[0] == '-') ? 1 : 0;
  if (at < trimmed.size() && trimmed[at] == '.') ++at;
  return at < trimmed.size() && trimmed[at] >= '0' && trimmed[at] <= '9';
}

// "4294967295" is read as 2147483647; while the field still holds that, the original text goes
// back. Once the field has changed to 5, say, "5" is written.
std::string CarriedNumberText(int32_t value, const std::string& asRead) {
  const std::string trimmed = TrimBlanks(asRead);
  if (IsBeyondInt32(NumericValue(trimmed)) && value == CarriedNumber(trimmed)) return trimmed;
  return DecimalText(value);
}

// `lines` should hold the format's `count` lines, or the rest would shift: with 19 of them and 21
// read, indexes 19 and 20 are appended. DropFileLines must still come from the file being
// replaced.
void ReplaceDropFile(std::vector<std::string> lines, size_t count) {
  for (size_t i = count; i < TheCaller().DropFileLines.size(); i++)
    lines.push_back(TheCaller().DropFileLines[i]);
  std::string contents;
  // A control byte the BBS wrote (a NUL in a field) is not handed back.
  for (const std::string& line : lines) contents += WithoutControlBytes(line) + "\r\n";
  ReplaceFile(TheCaller().DropFilePath, contents);
}

}  // namespace klinkum
