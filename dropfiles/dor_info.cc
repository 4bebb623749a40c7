// DORINFOx.DEF: 13 lines; the x in the name is the node. The format has no
// logon time, call count or previous call, so those come from the clock and
// fixed values.
#include "dropfiles/caller_record.h"
#include "dropfiles/line_formats.h"
#include "dropfiles/text_fields.h"
#include "platform/errors.h"

namespace klinkum {

namespace {

using C = CallerRecord;
constexpr size_t kLineCount = 13;

std::string WritePort(const C& c, Slot field, const LineAsRead&) { return c.LocalMode ? "COM0" : c.*field.text; }

// "2400 BAUD,N,8,1": the rate is the text before the first blank.
void ReadRate(C& c, Slot field, const std::string& line) {
  const size_t blank = line.find(' ');
  if (blank != std::string::npos) c.*field.text = line.substr(0, blank);
}

void ReadGraphics(C& c, Slot field, const std::string& line) {
  c.*field.text = line;
  c.ColorOn = line != "0";
}

// Lines 11 and 12 keep the leading blank of a non-negative number.
std::string WriteBlankSigned(const C& c, Slot field, const LineAsRead& line) {
  const std::string text = kNumber.write(c, field, line);
  return text[0] == '-' ? text : " " + text;
}

const LineCodec kPort{Slot::Kind::kText, kPortLine.read, WritePort};
const LineCodec kRateOf{Slot::Kind::kText, ReadRate, nullptr};
const LineCodec kGraphics{Slot::Kind::kText, ReadGraphics, kText.write};
const LineCodec kBlankSigned{Slot::Kind::kInt16, kNumber.read, WriteBlankSigned};

const LineField kFields[] = {
    {1, &C::BoardName, kTrimmedText},
    {2, &C::SysopFirstText, kText},
    {3, &C::SysopLastText, kText},
    {4, &C::ComPortName, kPort},
    {5, &C::BaudLine, kText},
    {5, &C::BaudRate, kRateOf},
    {6, &C::LockingText, kText},
    {7, &C::FirstName, kText},
    {8, &C::LastName, kText},
    {9, &C::City, kText},
    {10, &C::GraphicsText, kGraphics},
    {11, &C::SecurityLevel, kBlankSigned},
    {12, &C::MinutesLeft, kBlankSigned, &C::MinutesLeftNow},
    {13, &C::FossilLine, kText},
};

// The x of "DORINFOx.DEF": the 8th of the path's last 12 characters.
int16_t NodeOfPath(const std::string& path) {
  std::string tail = path.size() > 12 ? path.substr(path.size() - 12) : path;
  int64_t node = tail.size() >= 8 ? NumericValue(tail.substr(7, 1)) : 0;
  return node < 1 ? 1 : static_cast<int16_t>(node);
}

void After(C& c) {
  // Without a port the call is local whatever rate line 5 gives.
  if (c.ComPort == 0) {
    c.BaudRate = "LOCAL";
  }
  // An empty line 8 is a caller known by one name, not a name with a blank.
  c.UserName = c.LastName.empty() ? c.FirstName : c.FirstName + " " + c.LastName;
  c.NodeNumber = NodeOfPath(c.DropFilePath);
  c.DisplayOn = true;
  c.PortSpeed = c.BaudRate;
  SetLogonTimeToNow(c);
  c.TimesOn = 1;
  c.LastCallDate = "01-01-80";
}

}  // namespace

const LineFormat kDorInfoFormat{
    .name = "DORINFOx.DEF",
    .type = DropFileKind::kDorInfo,
    .readLocation = Location::kReadDorInfo,
    .writeLocation = Location::kWriteDorInfo,
    .count = kLineCount,
    .fewest = 12,
    .trim = true,
    .fields = kFields,
    .before = nullptr,
    .after = After,
    .written = LinesWithFossilLine<kLineCount>,
};

}  // namespace klinkum
