// DOOR.SYS: 52 lines, one value each. Short files of 31 or 32 lines are
// common, so the writer adds the directory lines 33 on only when the file
// carried them.
#include "dropfiles/caller_record.h"
#include "dropfiles/readers.h"
#include "dropfiles/text_fields.h"
#include "dropfiles/writers.h"
#include "platform/errors.h"
#include "platform/failure.h"
#include "platform/text.h"

namespace klinkum {

namespace {

constexpr size_t kLineCount = 52;

// "12/21/94" and "12/21/1994" both become "12-21-94"; a text of another
// length is no such date and goes back as the BBS wrote it.
std::string LastCallDateOf(const std::string& line) {
  if (line.size() != 8 && line.size() != 10) return line;
  return line.substr(0, 2) + "-" + line.substr(3, 2) + "-" + line.substr(line.size() - 2);
}

}  // namespace

void ReadDoorSys() {
  Caller.DropFileType = DropFileKind::kDoorSys;
  CheckDropFile(Caller.DropFilePath, Location::kReadDoorSys);
  AtLocation(Location::kReadDoorSys, [] {
    std::vector<std::string> lines = ReadFormatLines(kLineCount, true);
    RequireCallerLines(19, "DOOR.SYS");
    auto line = [&](size_t n) -> const std::string& { return lines[n - 1]; };
    CallerRecord& c = Caller;

    CheckPortLine(line(1));
    c.ComPortName = UpperAscii(line(1)) == "LOCAL" ? "COM0:" : line(1);
    c.ComPort = PortNumber(c.ComPortName);
    c.DoorSysBaudText = line(2);
    c.BaudRate = line(2);
    // Without a port the call is local whatever rate line 2 gives.
    if (c.ComPort == 0) {
      c.BaudRate = "LOCAL";
      c.LocalMode = true;
    }
    c.ParityBits = Int16Number(line(3));
    c.NodeNumber = Int16Number(line(4));
    c.PortSpeed = line(5);
    c.DisplayOn = FlagOf(line(6));
    c.PrinterOn = FlagOf(line(7));
    c.PageBell = FlagOf(line(8));
    c.CallerAlarm = FlagOf(line(9));
    c.UserName = line(10);
    c.City = line(11);
    c.HomePhone = line(12);
    c.DataPhone = line(13);
    c.Password = line(14);
    c.SecurityLevel = Int32Number(line(15));
    c.TimesOn = Int16Number(line(16));
    c.LastCallDate = LastCallDateOf(line(17));
    c.SecondsLeftText = line(18);
    c.MinutesLeft = Int16Number(line(19));
    c.GraphicsText = UpperAscii(line(20));
    c.ColorOn = c.GraphicsText == "GR" || c.GraphicsText == "RIP";
    c.PageLength = Int16Number(line(21));
    c.ExpertMode = line(22);
    c.ConferencesText = line(23);
    c.Conference = line(24);
    c.ExpirationDate = line(25);
    c.UserRecord = Int16Number(line(26));
    c.Protocol = line(27);
    c.Uploads = CarriedNumber(line(28));
    c.Downloads = CarriedNumber(line(29));
    c.DailyDownloadK = CarriedNumber(line(30));
    c.MaxDailyDownloadK = CarriedNumber(line(31));
    c.BirthDate = line(32);
    c.MainDirPath = line(33);
    c.GenDirPath = line(34);
    c.DoorSysSysop = line(35);
    c.AliasName = line(36);
    c.EventTime = line(37);
    c.ErrorCorrected = FlagOf(line(38));
    c.AnsiNgText = line(39);
    c.LockingText = line(40);
    c.DefaultColor = Int16Number(line(41));
    c.TimeCredits = Int16Number(line(42));
    c.LastScanDate = line(43);
    c.LogonTime = line(44);
    c.LogonMinute = FieldMinuteOfDay(c.LogonTime);
    c.LastCallTime = line(45);
    c.MaxDailyFiles = CarriedNumber(line(46));
    c.DownloadsToday = CarriedNumber(line(47));
    c.UploadK = CarriedNumber(line(48));
    c.DownloadK = CarriedNumber(line(49));
    c.UserComment = line(50);
    c.DoorsOpened = Int16Number(line(51));
    c.MessagesLeft = CarriedNumber(line(52));
    if (c.LogonTime.empty()) SetLogonTimeToNow();
  });
}

void WriteDoorSys() {
  AtLocation(Location::kWriteDoorSys, [] {
    const CallerRecord& c = Caller;
    std::vector<std::string> lines = {
        c.ComPortName,
        c.DoorSysBaudText,
        DecimalText(c.ParityBits),
        DecimalText(c.NodeNumber),
        c.PortSpeed,
        YesNo(c.DisplayOn),
        YesNo(c.PrinterOn),
        YesNo(c.PageBell),
        YesNo(c.CallerAlarm),
        c.UserName,
        c.City,
        c.HomePhone,
        c.DataPhone,
        c.Password,
        DecimalText(c.SecurityLevel),
        DecimalText(c.TimesOn),
        c.LastCallDate,
        c.SecondsLeftText,
        DecimalText(c.MinutesLeftNow),
        c.GraphicsText,
        DecimalText(c.PageLength),
        c.ExpertMode,
        c.ConferencesText,
        c.Conference,
        c.ExpirationDate,
        DecimalText(c.UserRecord),
        c.Protocol,
        CarriedNumberText(c.Uploads, 28),
        CarriedNumberText(c.Downloads, 29),
        CarriedNumberText(c.DailyDownloadK, 30),
        CarriedNumberText(c.MaxDailyDownloadK, 31),
        c.BirthDate,
    };
    // Lines the BBS wrote go back even with empty directory paths: a BBS
    // that reads the file back finds the alias, the credits and the rest
    // where it put them.
    const size_t linesRead = Caller.DropFileLines.size();
    if (!c.MainDirPath.empty() || linesRead >= 33) lines.push_back(c.MainDirPath);
    if ((!c.MainDirPath.empty() && !c.GenDirPath.empty()) || linesRead >= 34) {
      std::vector<std::string> rest = {
          c.GenDirPath,
          c.DoorSysSysop,
          c.AliasName,
          c.EventTime,
          YesNo(c.ErrorCorrected),
          c.AnsiNgText,
          c.LockingText,
          DecimalText(c.DefaultColor),
          DecimalText(c.TimeCredits),
          c.LastScanDate,
          c.LogonTime,
          c.LastCallTime,
          CarriedNumberText(c.MaxDailyFiles, 46),
          CarriedNumberText(c.DownloadsToday, 47),
          CarriedNumberText(c.UploadK, 48),
          CarriedNumberText(c.DownloadK, 49),
          c.UserComment,
          DecimalText(c.DoorsOpened),
          CarriedNumberText(c.MessagesLeft, 52),
      };
      lines.insert(lines.end(), rest.begin(), rest.end());
    }
    ReplaceDropFile(lines, kLineCount);
  });
}

}  // namespace klinkum
