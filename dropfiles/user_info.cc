// USERINFO.DAT: 19 lines that come with a DOOR.SYS in the same directory.
// Start-up reads that DOOR.SYS first; this file then overrides what both
// carry, and only this file is handed back.
#include "dropfiles/caller_record.h"
#include "dropfiles/line_formats.h"
#include "dropfiles/readers.h"
#include "dropfiles/text_fields.h"
#include "platform/errors.h"

namespace klinkum {

namespace {

using C = CallerRecord;

// The port comes from the DOOR.SYS beside this file; when it gave none the
// call stays local whatever rate this file names. The line itself goes
// back as read.
void ReadRate(C& c, Slot field, const std::string& line) {
  c.*field.text = c.ComPort >= 1 && c.ComPort <= 15 ? line : "LOCAL";
}

const LineCodec kRateOf{Slot::Kind::kText, ReadRate, nullptr};

const LineField kFields[] = {
    {1, &C::UserName, kText},
    {2, {}, kCarried},
    {2, &C::BaudRate, kRateOf},
    {3, {}, kCarried},
    {4, &C::AnsiNgText, kText},
    {5, &C::ErrorCorrected, kYesNo},
    {6, {}, kCarried},
    {6, &C::LogonTime, kLeadingLogonTime},
    {7, {}, kCarried},
    {8, &C::MinutesLeft, kNumber, &C::MinutesLeftNow},
    {9, {}, kCarried},
    {10, &C::LastConference, kNumber},
    {11, {}, kCarriedNumber},
    {12, {}, kCarried},
    {13, {}, kCarriedNumber},
    {14, {}, kCarried},
    {15, &C::AliasName, kText},
    {16, {}, kCarried},
    {17, {}, kCarriedCounter},
    {18, {}, kCarriedCounter},
    {19, &C::LastScanDate, kTrimmedText},
};

}  // namespace

const LineFormat kUserInfoFormat{
    .name = "USERINFO.DAT",
    .type = DropFileKind::kUserInfo,
    .readLocation = Location::kReadUserInfo,
    .writeLocation = Location::kWriteUserInfo,
    .count = 19,
    .fewest = 8,
    .trim = true,
    .fields = kFields,
    .before = nullptr,
    .after = nullptr,
    .written = nullptr,
};

int32_t UserInfoCounter(const CallerRecord& record, size_t line) {
  const std::vector<std::string>& read = record.DropFileLines;
  if ((line != 17 && line != 18) || line > read.size()) return 0;
  return CarriedNumber(TrimBlanks(read[line - 1]));
}

DropFileRead ReadUserInfoFiles(const CallerRecord& seed) {
  // The caller's details come from the DOOR.SYS beside it.
  CallerRecord record = seed;
  const std::string& userInfo = seed.DropFilePath;
  record.DropFilePath = userInfo.substr(0, userInfo.size() - 12) + "DOOR.SYS";
  DropFileRead doorSys = ReadLineFormat(kDoorSysFormat, record);
  if (!doorSys.Read()) return doorSys;
  doorSys.record.DropFilePath = userInfo;
  return ReadLineFormat(kUserInfoFormat, doorSys.record);
}

}  // namespace klinkum
