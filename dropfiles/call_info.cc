// CALLINFO.BBS: 36 lines. The connect rate travels as a one-digit code;
// lines 31 to 36 came later and may be missing.
#include "dropfiles/caller_record.h"
#include "dropfiles/readers.h"
#include "dropfiles/text_fields.h"
#include "dropfiles/writers.h"
#include "platform/errors.h"
#include "platform/failure.h"
#include "platform/text.h"

namespace klinkum {

namespace {

constexpr size_t kLineCount = 36;

struct RateCode {
  const char* code;
  const char* rate;
};
constexpr RateCode kRateCodes[] = {
    {"0", "2400"}, {"1", "300"}, {"2", "1200"}, {"3", "9600"}, {"4", "19200"}, {"5", "LOCAL"},
};

std::string RateOfCode(const std::string& code) {
  for (const RateCode& entry : kRateCodes)
    if (code == entry.code) return entry.rate;
  return code;
}

std::string CodeOfRate(const std::string& rate) {
  for (const RateCode& entry : kRateCodes)
    if (rate == entry.rate) return entry.code;
  return rate;
}

void MakeLocal() {
  Caller.BaudRate = "LOCAL";
  Caller.LocalMode = true;
}

// Lines the door only carries: read here, written back unchanged.
struct CarriedLines {
  std::string Line10, Line11;
  int32_t Line16 = 0;
  std::string Line18, Line24, Line27, Line28, Line32, Line34, Line36;
};
CarriedLines Carried;

}  // namespace

void ForgetCallInfoLines() { Carried = {}; }

void ReadCallInfo() {
  Caller.DropFileType = DropFileKind::kCallInfo;
  CheckDropFile(Caller.DropFilePath, Location::kReadCallInfo);
  AtLocation(Location::kReadCallInfo, [] {
    std::vector<std::string> lines = ReadFormatLines(kLineCount, true);
    RequireCallerLines(5, "CALLINFO.BBS");
    auto line = [&](size_t n) -> const std::string& { return lines[n - 1]; };
    CallerRecord& c = Caller;

    c.UserName = line(1);
    c.BaudRate = RateOfCode(line(2));
    if (c.BaudRate == "LOCAL") MakeLocal();
    c.City = line(3);
    c.SecurityLevel = Int32Number(line(4));
    c.MinutesLeft = Int16Number(line(5));
    c.GraphicsText = line(6);
    c.ColorOn = c.GraphicsText == "COLOR";
    c.Password = line(7);
    c.UserRecord = Int16Number(line(8));
    c.MinutesUsed = Int16Number(line(9));
    Carried.Line10 = line(10);
    Carried.Line11 = line(11);
    c.LogonTime = TrimBlanks(line(11).substr(0, 5));
    c.LogonMinute = FieldMinuteOfDay(c.LogonTime);
    c.ConferencesText = line(12);
    c.DownloadsToday = CarriedNumber(line(13));
    c.MaxDailyDownloadK = CarriedNumber(line(14));
    c.DailyDownloadK = CarriedNumber(line(15));
    Carried.Line16 = CarriedNumber(line(16));
    c.HomePhone = line(17);
    Carried.Line18 = line(18);
    c.LastCallDate = line(18).substr(0, 8);
    for (char& ch : c.LastCallDate)
      if (ch == '/') ch = '-';
    c.ExpertMode = line(19);
    c.Protocol = line(20);
    c.LastScanDate = line(21);
    c.TimesOn = Int16Number(line(22));
    c.PageLength = Int16Number(line(23));
    Carried.Line24 = line(24);
    c.Uploads = CarriedNumber(line(25));
    c.Downloads = CarriedNumber(line(26));
    Carried.Line27 = line(27);
    Carried.Line28 = line(28);
    if (UpperAscii(line(28)) == "LOCAL") MakeLocal();
    CheckPortLine(line(29));
    c.ComPortName = line(29);
    c.ComPort = PortNumber(line(29));
    if (c.ComPort == 0) MakeLocal();
    c.BirthDate = line(30);
    if (!line(31).empty()) c.PortSpeed = line(31);
    if (!line(32).empty()) Carried.Line32 = line(32);
    if (!line(33).empty()) {
      c.MnpText = line(33);
      if (c.MnpText.find("MNP") != std::string::npos) c.ErrorCorrected = true;
    }
    if (!line(34).empty()) Carried.Line34 = line(34);
    c.NodeNumber = 1;
    if (!line(35).empty()) {
      int16_t node = Int16Number(line(35));
      c.NodeNumber = node < 1 ? 1 : node;
    }
    if (!line(36).empty()) Carried.Line36 = line(36);
    c.DisplayOn = true;
  });
}

void WriteCallInfo() {
  AtLocation(Location::kWriteCallInfo, [] {
    const CallerRecord& c = Caller;
    ReplaceDropFile(
        {
            c.UserName,
            CodeOfRate(c.BaudRate),
            c.City,
            DecimalText(c.SecurityLevel),
            DecimalText(c.MinutesLeftNow),
            c.GraphicsText,
            c.Password,
            DecimalText(c.UserRecord),
            DecimalText(c.MinutesUsed),
            Carried.Line10,
            Carried.Line11,
            c.ConferencesText,
            CarriedNumberText(c.DownloadsToday, 13),
            CarriedNumberText(c.MaxDailyDownloadK, 14),
            CarriedNumberText(c.DailyDownloadK, 15),
            CarriedNumberText(Carried.Line16, 16),
            c.HomePhone,
            Carried.Line18,
            c.ExpertMode,
            c.Protocol,
            c.LastScanDate,
            DecimalText(c.TimesOn),
            DecimalText(c.PageLength),
            Carried.Line24,
            CarriedNumberText(c.Uploads, 25),
            CarriedNumberText(c.Downloads, 26),
            Carried.Line27,
            Carried.Line28,
            c.ComPortName,
            c.BirthDate,
            c.PortSpeed,
            Carried.Line32,
            c.MnpText,
            Carried.Line34,
            DecimalText(c.NodeNumber),
            Carried.Line36,
        },
        kLineCount);
  });
}

}  // namespace klinkum
