// CALLINFO.BBS: 36 lines. The connect rate travels as a one-digit code;
// lines 31 to 36 came later and may be missing.
#include "dropfiles/caller_record.h"
#include "dropfiles/line_formats.h"
#include "dropfiles/text_fields.h"
#include "platform/errors.h"
#include "platform/text.h"

namespace klinkum {

namespace {

using C = CallerRecord;

// One table serves both directions. The codes do not follow the speeds: "0" is 2400 while "1" is
// 300.
struct RateCode {
  const char* code;
  const char* rate;
};
constexpr RateCode kRateCodes[] = {
    {"0", "2400"}, {"1", "300"}, {"2", "1200"}, {"3", "9600"}, {"4", "19200"}, {"5", "LOCAL"},
};

// Marks the call local through the rate text alone; LocalMode is not touched here.
void MakeLocal(C& c) {
  c.BaudRate = "LOCAL";
}

// Compares the line as read, not the field being replaced. "3" becomes "9600" and "5" becomes
// "LOCAL", while a line that is no code, such as "7" or "28800", stays as the rate text.
void ReadRateCode(C& c, Slot field, const std::string& line) {
  c.*field.text = line;
  for (const RateCode& entry : kRateCodes)
    if (line == entry.code) c.*field.text = entry.rate;
  if (c.*field.text == "LOCAL") MakeLocal(c);
}

// Text without a table entry goes out as it stands. A file that spelt out "2400" therefore gets
// "0" back, while "28800" returns unchanged.
std::string WriteRateCode(const C& c, Slot field, const LineAsRead&) {
  for (const RateCode& entry : kRateCodes)
    if (c.*field.text == entry.rate) return entry.code;
  return c.*field.text;
}

// Keeps the text for writing back. Only the exact upper-case "COLOR" turns colour on; other text
// turns it off.
void ReadGraphics(C& c, Slot field, const std::string& line) {
  c.*field.text = line;
  c.ColorOn = line == "COLOR";
}

// "12/21/94 ...": the date of the previous call leads the line.
void ReadLastCallDate(C& c, Slot field, const std::string& line) {
  // A line shorter than eight characters gives what it has, and an empty one an empty date.
  std::string date = line.substr(0, 8);
  for (char& ch : date)
    if (ch == '/') ch = '-';
  c.*field.text = date;
}

// Can only turn a call local: REMOTE or an empty line leaves the rate alone.
void ReadLocalLine(C& c, Slot, const std::string& line) {
  if (UpperAscii(line) == "LOCAL") MakeLocal(c);
}

// A line without MNP leaves ErrorCorrected as it was instead of clearing it.
void ReadMnp(C& c, Slot field, const std::string& line) {
  c.*field.text = line;
  if (line.find("MNP") != std::string::npos) c.ErrorCorrected = true;
}

// An empty line counts as node 1 without going through the number rule, and "0" or a negative
// number is raised to 1.
void ReadNode(C& c, Slot field, const std::string& line) {
  const int16_t node = line.empty() ? 1 : Int16Number(line);
  c.*field.int16 = node < 1 ? 1 : node;
}

const LineCodec kRate{Slot::Kind::kText, ReadRateCode, WriteRateCode};
const LineCodec kGraphics{Slot::Kind::kText, ReadGraphics, kText.write};
const LineCodec kLastCallDateOf{Slot::Kind::kText, ReadLastCallDate, nullptr};
const LineCodec kLocalOf{Slot::Kind::kNone, ReadLocalLine, nullptr};
const LineCodec kMnp{Slot::Kind::kText, ReadMnp, kText.write};
const LineCodec kNode{Slot::Kind::kInt16, ReadNode, kNumber.write};

const LineField kFields[] = {
    {1, &C::UserName, kText},
    {2, &C::BaudRate, kRate},
    {3, &C::City, kText},
    {4, &C::SecurityLevel, kNumber},
    {5, &C::MinutesLeft, kNumber, &C::MinutesLeftNow},
    {6, &C::GraphicsText, kGraphics},
    {7, &C::Password, kText},
    {8, &C::UserRecord, kNumber},
    {9, &C::MinutesUsed, kNumber},
    {10, {}, kCarried},
    {11, {}, kCarried},
    {11, &C::LogonTime, kLeadingLogonTime},
    {12, &C::ConferencesText, kText},
    {13, &C::DownloadsToday, kCounter},
    {14, &C::MaxDailyDownloadK, kCounter},
    {15, &C::DailyDownloadK, kCounter},
    {16, {}, kCarriedCounter},
    {17, &C::HomePhone, kText},
    {18, {}, kCarried},
    {18, &C::LastCallDate, kLastCallDateOf},
    {19, &C::ExpertMode, kText},
    {20, &C::Protocol, kText},
    {21, &C::LastScanDate, kText},
    {22, &C::TimesOn, kNumber},
    {23, &C::PageLength, kNumber},
    {24, {}, kCarried},
    {25, &C::Uploads, kCounter},
    {26, &C::Downloads, kCounter},
    {27, {}, kCarried},
    {28, {}, kCarried},
    {28, {}, kLocalOf},
    {29, &C::ComPortName, kPortLine},
    {30, &C::BirthDate, kText},
    {31, &C::PortSpeed, kText},
    {32, {}, kCarried},
    {33, &C::MnpText, kMnp},
    {34, {}, kCarried},
    {35, &C::NodeNumber, kNode},
    {36, {}, kCarried},
};

void After(C& c) {
  if (c.ComPort == 0) MakeLocal(c);
  c.DisplayOn = true;
}

}  // namespace

const LineFormat kCallInfoFormat{
    .name = "CALLINFO.BBS",
    .type = DropFileKind::kCallInfo,
    .readLocation = Location::kReadCallInfo,
    .writeLocation = Location::kWriteCallInfo,
    .count = 36,
    .fewest = 5,
    .trim = true,
    .fields = kFields,
    .before = nullptr,
    .after = After,
    .written = nullptr,
};

}  // namespace klinkum
