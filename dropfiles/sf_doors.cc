// SFDOORS.DAT: 33 lines. A rate of 0 means a local logon; the logon time is
// given in seconds since midnight.
#include "dropfiles/caller_record.h"
#include "dropfiles/readers.h"
#include "dropfiles/text_fields.h"
#include "dropfiles/writers.h"
#include "platform/clock.h"
#include "platform/errors.h"
#include "platform/failure.h"
#include "platform/text.h"

namespace klinkum {

namespace {

constexpr size_t kLineCount = 33;

// Lines the door only carries: read here, written back unchanged.
struct CarriedLines {
  int32_t Line8 = 0;
  std::string Line9, Line10;
  int32_t LogonSeconds = 0;  // line 15, seconds since midnight
  int32_t Line16 = 0;
  std::string Line17, Line18, Line19, Line20, Line22, Line23;
  int32_t Line25 = 0;
};
CarriedLines Carried;

}  // namespace

void ForgetSfDoorsLines() { Carried = {}; }

void ReadSfDoors() {
  Caller.DropFileType = DropFileKind::kSfDoors;
  CheckDropFile(Caller.DropFilePath, Location::kReadSfDoors);
  AtLocation(Location::kReadSfDoors, [] {
    CallerRecord& c = Caller;
    c.DisplayOn = true;
    std::string today = DateText();
    c.LastCallDate = today.substr(0, 6) + today.substr(today.size() - 2);
    SetLogonTimeToNow();
    c.TimesOn = 1;

    std::vector<std::string> lines = ReadFormatLines(kLineCount, true);
    RequireCallerLines(7, "SFDOORS.DAT");
    auto line = [&](size_t n) -> const std::string& { return lines[n - 1]; };
    c.UserRecord = Int16Number(line(1));
    c.UserName = line(2);
    c.Password = line(3);
    c.FirstName = line(4);
    c.BaudRate = NumericValue(line(5)) != 0 ? line(5) : "LOCAL";
    c.ComPort = Int16Number(line(6));
    c.MinutesLeft = Int16Number(line(7));
    Carried.Line8 = CarriedNumber(line(8));
    Carried.Line9 = line(9);
    Carried.Line10 = line(10);
    if (UpperAscii(line(10)) == "TRUE") {
      c.AnsiOn = true;
      c.ColorOn = true;
    }
    c.SecurityLevel = Int32Number(line(11));
    c.Uploads = CarriedNumber(line(12));
    c.Downloads = CarriedNumber(line(13));
    c.TimeAllowed = Int16Number(line(14));
    Carried.LogonSeconds = CarriedNumber(line(15));
    c.LogonTime = DecimalText(Carried.LogonSeconds / 3600) + ":" +
                  DecimalText(Carried.LogonSeconds % 3600 / 60);
    Carried.Line16 = CarriedNumber(line(16));
    Carried.Line17 = line(17);
    Carried.Line18 = line(18);
    Carried.Line19 = line(19);
    Carried.Line20 = line(20);
    c.ErrorCorrected = UpperAscii(line(21)) == "TRUE";
    Carried.Line22 = line(22);
    Carried.Line23 = line(23);
    c.NodeNumber = Int16Number(line(24));
    Carried.Line25 = CarriedNumber(line(25));
    c.DownloadsToday = CarriedNumber(line(26));
    c.MaxDailyDownloadK = CarriedNumber(line(27));
    c.DailyDownloadK = CarriedNumber(line(28));
    c.UploadK = CarriedNumber(line(29));
    c.DownloadK = CarriedNumber(line(30));
    c.HomePhone = line(31);
    c.City = line(32);
    if (!line(33).empty()) c.FossilLine = line(33);
  });
}

void WriteSfDoors() {
  AtLocation(Location::kWriteSfDoors, [] {
    const CallerRecord& c = Caller;
    std::vector<std::string> lines = {
        DecimalText(c.UserRecord),
        c.UserName,
        c.Password,
        c.FirstName,
        c.BaudRate == "LOCAL" ? "0" : c.BaudRate,
        DecimalText(c.ComPort),
        DecimalText(c.MinutesLeftNow),
        CarriedNumberText(Carried.Line8, 8),
        Carried.Line9,
        Carried.Line10,
        DecimalText(c.SecurityLevel),
        CarriedNumberText(c.Uploads, 12),
        CarriedNumberText(c.Downloads, 13),
        DecimalText(c.TimeAllowed),
        CarriedNumberText(Carried.LogonSeconds, 15),
        CarriedNumberText(Carried.Line16, 16),
        Carried.Line17,
        Carried.Line18,
        Carried.Line19,
        Carried.Line20,
        c.ErrorCorrected ? "TRUE" : "FALSE",
        Carried.Line22,
        Carried.Line23,
        DecimalText(c.NodeNumber),
        CarriedNumberText(Carried.Line25, 25),
        CarriedNumberText(c.DownloadsToday, 26),
        CarriedNumberText(c.MaxDailyDownloadK, 27),
        CarriedNumberText(c.DailyDownloadK, 28),
        CarriedNumberText(c.UploadK, 29),
        CarriedNumberText(c.DownloadK, 30),
        c.HomePhone,
        c.City,
    };
    if (!c.FossilLine.empty() || LinesFollowFormat(kLineCount)) lines.push_back(c.FossilLine);
    ReplaceDropFile(lines, kLineCount);
  });
}

}  // namespace klinkum
