// SFDOORS.DAT: 33 lines. A rate of 0 means a local logon; the logon time is
// given in seconds since midnight.
#include "dropfiles/caller_record.h"
#include "dropfiles/line_formats.h"
#include "dropfiles/text_fields.h"
#include "platform/clock.h"
#include "platform/errors.h"
#include "platform/text.h"

namespace {

using C = CallerRecord;
constexpr size_t kLineCount = 33;

// The number decides but the text is kept: "2400" is stored as it stands, while "0", an empty line
// or one with no leading number counts as 0 and becomes "LOCAL".
void ReadRate(C& c, Slot field, const std::string& line) {
  c.*field.text = NumericValue(line) != 0 ? line : "LOCAL";
}

// Can switch the two flags on but not off: any text other than TRUE, in whatever case, leaves both
// as the record already had them.
void ReadAnsi(C& c, Slot field, const std::string& line) {
  if (UpperAscii(line) != "TRUE") return;
  c.*field.flag = true;
  c.ColorOn = true;
}

// Seconds since midnight as "9:5": hours and minutes without leading zeros.
void ReadLogonSeconds(C& c, Slot field, const std::string& line) {
  // A number beyond 32 bits is held at the bound instead of raising Overflow. 32700 gives 9 hours
  // with 300 seconds over, which are 5 minutes.
  const int32_t seconds = CarriedNumber(line);
  c.*field.text = DecimalText(seconds / 3600) + ":" + DecimalText(seconds % 3600 / 60);
}

// Unlike ReadAnsi this sets the flag both ways, so a value from the seed does not survive.
void ReadTrue(C& c, Slot field, const std::string& line) { c.*field.flag = UpperAscii(line) == "TRUE"; }
std::string WriteTrue(const C& c, Slot field, const LineAsRead&) { return c.*field.flag ? "TRUE" : "FALSE"; }

const LineCodec kRate{Slot::Kind::kText, ReadRate, kLocalAsZero.write};
const LineCodec kAnsiOf{Slot::Kind::kFlag, ReadAnsi, nullptr};
const LineCodec kLogonTimeOf{Slot::Kind::kText, ReadLogonSeconds, nullptr};
const LineCodec kTrueFalse{Slot::Kind::kFlag, ReadTrue, WriteTrue};

const LineField kFields[] = {
    {1, &C::UserRecord, kNumber},
    {2, &C::UserName, kText},
    {3, &C::Password, kText},
    {4, &C::FirstName, kText},
    {5, &C::BaudRate, kRate},
    {6, &C::ComPort, kNumber},
    {7, &C::MinutesLeft, kNumber, &C::MinutesLeftNow},
    {8, {}, kCarriedCounter},
    {9, {}, kCarried},
    {10, {}, kCarried},
    {10, &C::AnsiOn, kAnsiOf},
    {11, &C::SecurityLevel, kNumber},
    {12, &C::Uploads, kCounter},
    {13, &C::Downloads, kCounter},
    {14, &C::TimeAllowed, kNumber},
    {15, {}, kCarriedCounter},
    {15, &C::LogonTime, kLogonTimeOf},
    {16, {}, kCarriedCounter},
    {17, {}, kCarried},
    {18, {}, kCarried},
    {19, {}, kCarried},
    {20, {}, kCarried},
    {21, &C::ErrorCorrected, kTrueFalse},
    {22, {}, kCarried},
    {23, {}, kCarried},
    {24, &C::NodeNumber, kNumber},
    {25, {}, kCarriedCounter},
    {26, &C::DownloadsToday, kCounter},
    {27, &C::MaxDailyDownloadK, kCounter},
    {28, &C::DailyDownloadK, kCounter},
    {29, &C::UploadK, kCounter},
    {30, &C::DownloadK, kCounter},
    {31, &C::HomePhone, kText},
    {32, &C::City, kText},
    {33, &C::FossilLine, kText},
};

void Before(C& c) {
  c.DisplayOn = true;
  const std::string today = DateText();
  // Drops the century: "01-02-1995" gives "01-02-" and "95".
  c.LastCallDate = today.substr(0, 6) + today.substr(today.size() - 2);
  SetLogonTimeToNow(c);
  c.TimesOn = 1;
}

}  // namespace

const LineFormat kSfDoorsFormat{
    .name = "SFDOORS.DAT",
    .type = DropFileKind::kSfDoors,
    .readLocation = Location::kReadSfDoors,
    .writeLocation = Location::kWriteSfDoors,
    .count = kLineCount,
    .fewest = 7,
    .trim = true,
    .fields = kFields,
    .before = Before,
    .after = nullptr,
    .written = LinesWithFossilLine<kLineCount>,
};
