// GTUSER.BBS: one line of blank-separated fields, found by blank
// positions. The file is not handed back; port and node come from the
// door's configuration file.
#include <algorithm>

#include "dropfiles/caller_record.h"
#include "dropfiles/line_table.h"
#include "dropfiles/readers.h"
#include "dropfiles/text_fields.h"
#include "platform/clock.h"
#include "platform/errors.h"
#include "platform/failure.h"

namespace klinkum {

namespace {

using C = CallerRecord;

// The security level is coded in the line's first character.
void ReadSecurityCode(C& c, Slot field, const std::string& line) {
  const auto code = static_cast<unsigned char>(line[0]);
  c.*field.int32 = code >= '0' && code <= '9'   ? 110 - code
                   : code >= 'A' && code <= 'Z' ? 117 - code
                   : code >= 'a' && code <= 'z' ? 123 - code
                                                : 63;
}

void ReadLastName(C& c, Slot field, const std::string& text) { c.*field.text = text == ";" ? " " : text; }

// "38400,2400": the port speed, then the connect rate; "LOCAL" anywhere is a
// local call.
void ReadRates(C& c, Slot field, const std::string& text) {
  const size_t comma = text.find(',');
  if (comma != std::string::npos) {
    c.PortSpeed = TrimLeadingBlanks(text.substr(0, comma));
    c.*field.text = TrimTrailingBlanks(text.substr(comma + 1));
  } else {
    c.*field.text = text;
  }
  if (text.find("LOCAL") != std::string::npos) {
    c.*field.text = "LOCAL";
  }
}

void ReadAnsi(C& c, Slot field, const std::string& text) { c.*field.flag = text == "ANSI"; }

// The second of the two limits counts when it is the smaller.
void ReadSmaller(C& c, Slot field, const std::string& text) {
  c.*field.int16 = std::min(c.*field.int16, Int16Number(text));
}

// The line ends with the logon time, "HH:MM".
void ReadLastFive(C& c, Slot field, const std::string& line) {
  c.*field.text = line.substr(line.size() - std::min<size_t>(5, line.size()));
  c.LogonMinute = FieldMinuteOfDay(c.*field.text);
}

const LineCodec kSecurityCode{Slot::Kind::kInt32, ReadSecurityCode, nullptr};
const LineCodec kLastName{Slot::Kind::kText, ReadLastName, nullptr};
const LineCodec kRates{Slot::Kind::kText, ReadRates, nullptr};
const LineCodec kAnsi{Slot::Kind::kFlag, ReadAnsi, nullptr};
const LineCodec kSmaller{Slot::Kind::kInt16, ReadSmaller, nullptr};
const LineCodec kLastFive{Slot::Kind::kText, ReadLastFive, nullptr};

// A field from blank `from` to blank `to` (the blank positions of the line,
// see BlankPositions), blanks trimmed; from 0: the whole line.
struct BlankField {
  uint8_t from, to;
  Slot field;
  LineCodec codec;
};

const BlankField kFields[] = {
    {0, 0, &C::SecurityLevel, kSecurityCode},
    {1, 2, &C::FirstName, kText},
    {2, 3, &C::LastName, kLastName},
    // Blanks 3 to 4 hold a field the door does not use.
    {4, 5, &C::BaudRate, kRates},
    {5, 6, &C::ColorOn, kAnsi},
    {6, 7, &C::LastCallDate, kText},
    {7, 8, &C::MinutesLeft, kNumber},
    {8, 9, &C::MinutesLeft, kSmaller},
    {0, 0, &C::LogonTime, kLastFive},
};

constexpr size_t kLastBlank = 9;

// Positions count from 1: p1 the first blank, p2..p6 each the next, p7 the
// first at or after p6 + 2, p8 and p9 the next two. A line with too few
// fields has no valid slice.
std::vector<size_t> BlankPositions(const std::string& text) {
  auto blankFrom = [&](size_t start) -> size_t {
    size_t found = start <= text.size() ? text.find(' ', start - 1) : std::string::npos;
    if (found == std::string::npos) RaiseFailure(Error::kIllegalFunctionCall);
    return found + 1;
  };
  std::vector<size_t> p(kLastBlank + 1, 0);
  p[1] = blankFrom(1);
  for (size_t i = 2; i <= 6; i++) p[i] = blankFrom(p[i - 1] + 1);
  p[7] = blankFrom(p[6] + 2);
  p[8] = blankFrom(p[7] + 1);
  p[9] = blankFrom(p[8] + 1);
  return p;
}

void DecodeGtUser(const std::string& text, C& c) {
  if (text.empty()) RaiseFailure(Error::kIllegalFunctionCall);
  const std::vector<size_t> p = BlankPositions(text);
  for (const BlankField& row : kFields) {
    const std::string part =
        row.from == 0 ? text : TrimBlanks(text.substr(p[row.from] - 1, p[row.to] - p[row.from]));
    row.codec.read(c, row.field, part);
  }
  c.UserName = c.FirstName + " " + c.LastName;
  int32_t elapsed = FieldMinuteOfDay(TimeText().substr(0, 5)) - c.LogonMinute;
  if (elapsed < 0) elapsed += 1440;
  c.MinutesLeft = CheckedInt16(c.MinutesLeft - elapsed);
  c.DisplayOn = true;
}

int16_t AtLeastOne(const std::string& line) {
  const int16_t value = Int16Number(line);
  return value < 1 ? 1 : value;
}

}  // namespace

DropFileRead ReadGtUserFile(const CallerRecord& seed, const std::vector<std::string>& config) {
  CallerRecord record = seed;
  record.ComPort = config.size() >= 5 ? AtLeastOne(config[4]) : 1;
  record.NodeNumber = config.size() >= 6 ? AtLeastOne(config[5]) : 1;
  return ReadGtUserLine(record);
}

DropFileRead ReadGtUserLine(const CallerRecord& seed) {
  return ReadTextDropFile(seed, DropFileKind::kGtUser, Location::kReadGtUser, [](CallerRecord& record) {
    DecodeGtUser(ReadFormatLines(record, 1, true)[0], record);
  });
}

}  // namespace klinkum
