// USERINFO.DAT: 19 lines that come with a DOOR.SYS in the same directory.
// Start-up reads that DOOR.SYS first; this file then overrides what both
// carry, and only this file is handed back.
#include "dropfiles/caller_record.h"
#include "dropfiles/readers.h"
#include "dropfiles/text_fields.h"
#include "dropfiles/writers.h"
#include "platform/failure.h"
#include "platform/errors.h"

namespace {

constexpr size_t kLineCount = 19;

}  // namespace

void ReadUserInfo() {
  Caller.DropFileType = DropFileKind::kUserInfo;
  CheckDropFile(Caller.DropFilePath, Location::kReadUserInfo);
  AtLocation(Location::kReadUserInfo, [] {
    std::vector<std::string> lines = ReadFormatLines(kLineCount, true);
    auto line = [&](size_t n) -> const std::string& { return lines[n - 1]; };
    CallerRecord& c = Caller;

    c.UserName = line(1);
    // The port comes from the DOOR.SYS beside this file; when it gave none
    // the call stays local whatever rate this file names.
    c.UserInfoRateText = line(2);
    c.BaudRate = c.ComPort >= 1 && c.ComPort <= 15 ? line(2) : "LOCAL";
    c.CallInfoLine27 = line(3);
    c.AnsiNgText = line(4);
    c.ErrorCorrected = FlagOf(line(5));
    c.CallInfoLine11 = line(6);
    c.LogonTime = TrimBlanks(line(6).substr(0, 5));
    c.LogonMinute = FieldMinuteOfDay(c.LogonTime);
    c.CallInfoLine10 = line(7);
    c.MinutesLeft = Int16Number(line(8));
    c.UserInfoLine9 = line(9);
    c.LastConference = Int16Number(line(10));
    c.UserInfoLine11 = Int16Number(line(11));
    c.UserInfoLine12 = line(12);
    c.UserInfoLine13 = Int16Number(line(13));
    c.CallInfoLine36 = line(14);
    c.AliasName = line(15);
    c.UserInfoLine16 = line(16);
    c.UserInfoLine17 = CarriedNumber(line(17));
    c.UserInfoLine18 = CarriedNumber(line(18));
    c.LastScanDate = line(19);
  });
}

void WriteUserInfo() {
  AtLocation(Location::kWriteUserInfo, [] {
    const CallerRecord& c = Caller;
    ReplaceDropFile(
        {
            c.UserName,
            c.UserInfoRateText,
            c.CallInfoLine27,
            c.AnsiNgText,
            YesNo(c.ErrorCorrected),
            c.CallInfoLine11,
            c.CallInfoLine10,
            DecimalText(c.MinutesLeftNow),
            c.UserInfoLine9,
            DecimalText(c.LastConference),
            DecimalText(c.UserInfoLine11),
            c.UserInfoLine12,
            DecimalText(c.UserInfoLine13),
            c.CallInfoLine36,
            c.AliasName,
            c.UserInfoLine16,
            CarriedNumberText(c.UserInfoLine17, 17),
            CarriedNumberText(c.UserInfoLine18, 18),
            TrimBlanks(c.LastScanDate),
        },
        kLineCount);
  });
}

void ReadUserInfoCall() {
  // The caller's details come from the DOOR.SYS beside it.
  const std::string userInfo = Caller.DropFilePath;
  Caller.DropFilePath = userInfo.substr(0, userInfo.size() - 12) + "DOOR.SYS";
  ReadDoorSys();
  Caller.DropFilePath = userInfo;
  ReadUserInfo();
}
