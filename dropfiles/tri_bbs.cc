// TRIBBS.SYS: 18 lines, taken as written: only the lines named below lose
// their blanks. A rate of "0" stands for a local logon.
#include "dropfiles/caller_record.h"
#include "dropfiles/readers.h"
#include "dropfiles/text_fields.h"
#include "dropfiles/writers.h"
#include "platform/errors.h"
#include "platform/failure.h"

namespace klinkum {

namespace {

constexpr size_t kLineCount = 18;

std::string RateText(const std::string& rate) { return rate == "LOCAL" ? "0" : rate; }

// Lines the door only carries: read here, written back unchanged.
struct CarriedLines {
  std::string Line15;
};
CarriedLines Carried;

}  // namespace

void ForgetTriBbsLines() { Carried = {}; }

void ReadTriBbs() {
  Caller.DropFileType = DropFileKind::kTriBbs;
  CheckDropFile(Caller.DropFilePath, Location::kReadTriBbs);
  AtLocation(Location::kReadTriBbs, [] {
    std::vector<std::string> lines = ReadFormatLines(kLineCount, false);
    RequireCallerLines(7, "TRIBBS.SYS");
    auto line = [&](size_t n) -> const std::string& { return lines[n - 1]; };
    CallerRecord& c = Caller;

    c.UserRecord = Int16Number(line(1));
    c.UserName = line(2);
    size_t blank = line(2).find(' ');
    if (blank != std::string::npos) c.FirstName = line(2).substr(0, blank);
    c.Password = line(3);
    c.SecurityLevel = Int32Number(line(4));
    c.ExpertMode = TrimBlanks(line(5));
    c.AnsiOn = FlagOf(TrimBlanks(line(6)));
    c.MinutesLeft = Int16Number(line(7));
    c.HomePhone = line(8);
    c.City = line(9);
    c.BirthDate = line(10);
    c.NodeNumber = Int16Number(line(11));
    c.ComPort = Int16Number(line(12));
    c.BaudRate = line(13) == "0" ? "LOCAL" : line(13);
    c.PortSpeed = line(14) == "0" ? c.BaudRate : line(14);
    Carried.Line15 = line(15);
    c.ErrorCorrected = FlagOf(TrimBlanks(line(16)));
    c.BoardName = line(17);
    c.SysopName = TrimBlanks(line(18));

    c.DisplayOn = true;
    SetLogonTimeToNow();
    c.TimesOn = 1;
    c.LastCallDate = "01-01-80";
  });
}

void WriteTriBbs() {
  AtLocation(Location::kWriteTriBbs, [] {
    const CallerRecord& c = Caller;
    ReplaceDropFile(
        {
            DecimalText(c.UserRecord),
            c.UserName,
            c.Password,
            DecimalText(c.SecurityLevel),
            c.ExpertMode,
            YesNo(c.AnsiOn),
            DecimalText(c.MinutesLeftNow),
            c.HomePhone,
            c.City,
            c.BirthDate,
            DecimalText(c.NodeNumber),
            DecimalText(c.ComPort),
            RateText(c.BaudRate),
            RateText(c.PortSpeed),
            Carried.Line15,
            YesNo(c.ErrorCorrected),
            c.BoardName,
            c.SysopName,
        },
        kLineCount);
  });
}

}  // namespace klinkum
