// TRIBBS.SYS: 18 lines, taken as written: only the lines named below lose
// their blanks. A rate of "0" stands for a local logon.
#include "dropfiles/caller_record.h"
#include "dropfiles/line_formats.h"
#include "dropfiles/text_fields.h"
#include "platform/errors.h"

namespace {

using C = CallerRecord;

// Takes what stands before the first blank: "John Public" gives "John". A name without a blank
// leaves the field as it was, and one that starts with a blank gives an empty first name, because
// lines are not trimmed.
void ReadFirstName(C& c, Slot field, const std::string& line) {
  const size_t blank = line.find(' ');
  if (blank != std::string::npos) c.*field.text = line.substr(0, blank);
}

// "0" for the port speed is the connect rate of line 13.
void ReadSpeed(C& c, Slot field, const std::string& line) { c.*field.text = line == "0" ? c.BaudRate : line; }

const LineCodec kFirstNameOf{Slot::Kind::kText, ReadFirstName, nullptr};
// A local port speed goes back as "0", just as the connect rate does.
const LineCodec kSpeed{Slot::Kind::kText, ReadSpeed, kLocalAsZero.write};

const LineField kFields[] = {
    {1, &C::UserRecord, kNumber},
    {2, &C::UserName, kText},
    {2, &C::FirstName, kFirstNameOf},
    {3, &C::Password, kText},
    {4, &C::SecurityLevel, kNumber},
    {5, &C::ExpertMode, kTrimmedIn},
    {6, &C::AnsiOn, kYesNo},
    {7, &C::MinutesLeft, kNumber, &C::MinutesLeftNow},
    {8, &C::HomePhone, kText},
    {9, &C::City, kText},
    {10, &C::BirthDate, kText},
    {11, &C::NodeNumber, kNumber},
    {12, &C::ComPort, kNumber},
    {13, &C::BaudRate, kLocalAsZero},
    {14, &C::PortSpeed, kSpeed},
    {15, {}, kCarried},
    {16, &C::ErrorCorrected, kYesNo},
    {17, &C::BoardName, kText},
    {18, &C::SysopName, kTrimmedIn},
};

// Fills in what the file has no line for, once its fields are read.
void After(C& c) {
  c.DisplayOn = true;
  SetLogonTimeToNow(c);
  c.TimesOn = 1;
  c.LastCallDate = "01-01-80";
}

}  // namespace

const LineFormat kTriBbsFormat{
    .name = "TRIBBS.SYS",
    .type = DropFileKind::kTriBbs,
    .readLocation = Location::kReadTriBbs,
    .writeLocation = Location::kWriteTriBbs,
    .count = 18,
    .fewest = 7,
    .trim = false,
    .fields = kFields,
    .before = nullptr,
    .after = After,
    .written = nullptr,
};
