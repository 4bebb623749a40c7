// DORINFOx.DEF: 13 lines; the x in the name is the node. The format has no
// logon time, call count or previous call, so those come from the clock and
// fixed values.
#include "dropfiles/caller_record.h"
#include "dropfiles/readers.h"
#include "dropfiles/text_fields.h"
#include "dropfiles/writers.h"
#include "platform/errors.h"
#include "platform/failure.h"

namespace klinkum {

namespace {

constexpr size_t kLineCount = 13;

// Lines 11 and 12 keep the leading blank of a non-negative number.
std::string BlankSignedText(int64_t value) {
  return value < 0 ? DecimalText(value) : " " + DecimalText(value);
}

// The x of "DORINFOx.DEF": the 8th of the path's last 12 characters.
int16_t NodeOfPath(const std::string& path) {
  std::string tail = path.size() > 12 ? path.substr(path.size() - 12) : path;
  int64_t node = tail.size() >= 8 ? NumericValue(tail.substr(7, 1)) : 0;
  return node < 1 ? 1 : static_cast<int16_t>(node);
}

}  // namespace

void ReadDorInfo() {
  Caller.DropFileType = DropFileKind::kDorInfo;
  CheckDropFile(Caller.DropFilePath, Location::kReadDorInfo);
  AtLocation(Location::kReadDorInfo, [] {
    std::vector<std::string> lines = ReadFormatLines(kLineCount, true);
    RequireCallerLines(12, "DORINFOx.DEF");
    auto line = [&](size_t n) -> const std::string& { return lines[n - 1]; };
    CallerRecord& c = Caller;

    c.BoardName = line(1);
    c.SysopFirstText = line(2);
    c.SysopLastText = line(3);
    CheckPortLine(line(4));
    c.ComPortName = line(4);
    c.ComPort = PortNumber(line(4));
    c.BaudLine = line(5);
    size_t blank = line(5).find(' ');
    if (blank != std::string::npos) c.BaudRate = line(5).substr(0, blank);
    // Without a port the call is local whatever rate line 5 gives.
    if (c.ComPort == 0) {
      c.BaudRate = "LOCAL";
      c.LocalMode = true;
    }
    c.LockingText = line(6);
    c.FirstName = line(7);
    c.LastName = line(8);
    c.City = line(9);
    c.GraphicsText = line(10);
    c.ColorOn = c.GraphicsText != "0";
    c.SecurityLevel = Int32Number(line(11));
    c.MinutesLeft = Int16Number(line(12));
    c.FossilLine = line(13);

    // An empty line 8 is a caller known by one name, not a name with a blank.
    c.UserName = c.LastName.empty() ? c.FirstName : c.FirstName + " " + c.LastName;
    c.NodeNumber = NodeOfPath(c.DropFilePath);
    c.DisplayOn = true;
    c.PortSpeed = c.BaudRate;
    SetLogonTimeToNow();
    c.TimesOn = 1;
    c.LastCallDate = "01-01-80";
  });
}

void WriteDorInfo() {
  AtLocation(Location::kWriteDorInfo, [] {
    const CallerRecord& c = Caller;
    std::vector<std::string> lines = {
        TrimBlanks(c.BoardName),
        c.SysopFirstText,
        c.SysopLastText,
        c.LocalMode ? "COM0" : c.ComPortName,
        c.BaudLine,
        c.LockingText,
        c.FirstName,
        c.LastName,
        c.City,
        c.GraphicsText,
        BlankSignedText(c.SecurityLevel),
        BlankSignedText(c.MinutesLeftNow),
    };
    if (!c.FossilLine.empty() || LinesFollowFormat(kLineCount)) lines.push_back(c.FossilLine);
    ReplaceDropFile(lines, kLineCount);
  });
}

}  // namespace klinkum
