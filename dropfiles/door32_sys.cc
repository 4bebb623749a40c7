// DOOR32.SYS: eleven lines, written by today's BBS software for native
// doors, never read back. Line 2 is a descriptor the door inherits (or,
// for a door on standard input and output, a number that means nothing).
#include "dropfiles/caller_record.h"
#include "dropfiles/readers.h"
#include "dropfiles/text_fields.h"
#include "platform/errors.h"
#include "platform/failure.h"
#include "platform/handed_line.h"

namespace klinkum {

namespace {

constexpr size_t kLineCount = 11;
constexpr size_t kFewestLines = 9;

// Only a digit, not the number rule: a garbled type must not become a local call.
int16_t CommTypeOf(const std::string& line) {
  if (line != "0" && line != "1" && line != "2") RaiseFailure(Error::kBadFileNumber);
  return static_cast<int16_t>(line[0] - '0');
}

}  // namespace

void ReadDoor32Sys() {
  Caller.DropFileType = DropFileKind::kDoor32Sys;
  CheckDropFile(Caller.DropFilePath, Location::kReadDoor32Sys);
  AtLocation(Location::kReadDoor32Sys, [] {
    std::vector<std::string> lines = ReadFormatLines(kLineCount, true);
    RequireCallerLines(kFewestLines, "DOOR32.SYS");
    auto line = [&](size_t n) -> const std::string& { return lines[n - 1]; };
    CallerRecord& c = Caller;

    c.CommType = CommTypeOf(line(1));
    c.CommHandle = Int32Number(line(2));
    c.BaudRate = c.CommType == 0 ? "LOCAL" : line(3);
    c.PortSpeed = line(3);
    c.ComPort = c.CommType == 0 ? 0 : 1;
    c.ComPortName = c.CommType == 0 ? "COM0:" : "COM1:";
    c.LocalMode = c.CommType == 0 ? 1 : 0;
    c.BoardName = line(4);
    c.UserRecord = Int16Number(line(5));
    c.AliasName = line(7);
    c.UserName = line(7).empty() ? line(6) : line(7);
    c.FirstName = c.UserName.substr(0, c.UserName.find(' '));
    c.SecurityLevel = Int32Number(line(8));
    c.MinutesLeft = Int16Number(line(9));
    // Files that stop after the minutes left are from ANSI callers' boards.
    c.GraphicsText = line(10).empty() ? "1" : line(10);
    c.ColorOn = c.AnsiOn = NumericValue(c.GraphicsText) >= 1;
    c.NodeNumber = line(11).empty() ? 1 : Int16Number(line(11));

    c.DisplayOn = true;
    c.TimesOn = 0;
    c.LastCallDate = "01-01-80";
    SetLogonTimeToNow();
  });
}

void TakeDoor32Line(const Door32LineOptions& options) {
  AtLocation(Location::kReadDoor32Sys, [&] {
    if (Caller.DropFileType != DropFileKind::kDoor32Sys || Caller.CommType == 0 || options.standardIo)
      return;
    const int fd = Caller.CommHandle;
    const bool socket = Caller.CommType == 2;
    if (socket ? !IsConnectedSocket(fd) : !IsOpenDescriptor(fd)) RaiseFailure(Error::kBadFileNumber);
    UseInheritedLine(fd, socket && !options.raw);
  });
}

}  // namespace klinkum
