// USERINFO.DAT: 19 lines that come with a DOOR.SYS in the same directory.
// Start-up reads that DOOR.SYS first; this file then overrides what both
// carry, and only this file is handed back.
#include "dropfiles/caller_record.h"
#include "dropfiles/readers.h"
#include "dropfiles/text_fields.h"
#include "dropfiles/writers.h"
#include "platform/errors.h"
#include "platform/failure.h"

namespace klinkum {

namespace {

constexpr size_t kLineCount = 19;

// Lines the door only carries: read here, written back unchanged.
struct CarriedLines {
  std::string Line2;  // the rate as read: a local call keeps it
  std::string Line3, Line6, Line7, Line9;
  int16_t Line11 = 0;
  std::string Line12;
  int16_t Line13 = 0;
  std::string Line14, Line16;
  int32_t Line17 = 0, Line18 = 0;
};
CarriedLines Carried;

}  // namespace

void ForgetUserInfoLines() { Carried = {}; }

int32_t UserInfoCounter(size_t line) { return line == 17 ? Carried.Line17 : line == 18 ? Carried.Line18 : 0; }


void ReadUserInfo() {
  Caller.DropFileType = DropFileKind::kUserInfo;
  CheckDropFile(Caller.DropFilePath, Location::kReadUserInfo);
  AtLocation(Location::kReadUserInfo, [] {
    std::vector<std::string> lines = ReadFormatLines(kLineCount, true);
    RequireCallerLines(8, "USERINFO.DAT");
    auto line = [&](size_t n) -> const std::string& { return lines[n - 1]; };
    CallerRecord& c = Caller;

    c.UserName = line(1);
    // The port comes from the DOOR.SYS beside this file; when it gave none
    // the call stays local whatever rate this file names.
    Carried.Line2 = line(2);
    c.BaudRate = c.ComPort >= 1 && c.ComPort <= 15 ? line(2) : "LOCAL";
    Carried.Line3 = line(3);
    c.AnsiNgText = line(4);
    c.ErrorCorrected = FlagOf(line(5));
    Carried.Line6 = line(6);
    c.LogonTime = TrimBlanks(line(6).substr(0, 5));
    c.LogonMinute = FieldMinuteOfDay(c.LogonTime);
    Carried.Line7 = line(7);
    c.MinutesLeft = Int16Number(line(8));
    Carried.Line9 = line(9);
    c.LastConference = Int16Number(line(10));
    Carried.Line11 = Int16Number(line(11));
    Carried.Line12 = line(12);
    Carried.Line13 = Int16Number(line(13));
    Carried.Line14 = line(14);
    c.AliasName = line(15);
    Carried.Line16 = line(16);
    Carried.Line17 = CarriedNumber(line(17));
    Carried.Line18 = CarriedNumber(line(18));
    c.LastScanDate = line(19);
  });
}

void WriteUserInfo() {
  AtLocation(Location::kWriteUserInfo, [] {
    const CallerRecord& c = Caller;
    ReplaceDropFile(
        {
            c.UserName,
            Carried.Line2,
            Carried.Line3,
            c.AnsiNgText,
            YesNo(c.ErrorCorrected),
            Carried.Line6,
            Carried.Line7,
            DecimalText(c.MinutesLeftNow),
            Carried.Line9,
            DecimalText(c.LastConference),
            DecimalText(Carried.Line11),
            Carried.Line12,
            DecimalText(Carried.Line13),
            Carried.Line14,
            c.AliasName,
            Carried.Line16,
            CarriedNumberText(Carried.Line17, 17),
            CarriedNumberText(Carried.Line18, 18),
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

}  // namespace klinkum
