#include "door/start_door.h"

#include <algorithm>
#include <string>
#include <vector>

#include "door/caller_port.h"
#include "door/door_error.h"
#include "door/door_globals.h"
#include "door/end_call.h"
#include "door/time_limits.h"
#include "dropfiles/caller_record.h"
#include "dropfiles/formats.h"
#include "dropfiles/text_fields.h"
#include "platform/clock.h"
#include "platform/console.h"
#include "platform/errors.h"
#include "platform/files.h"
#include "platform/serial.h"
#include "platform/system.h"
#include "platform/text.h"
#include "screen/display.h"
#include "screen/error_trap.h"
#include "screen/status_line.h"

namespace {

constexpr int16_t kFossilAnswer = 0x1954;

bool Contains(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

// Options are matched as typed, in upper case only: on Linux a lower-case
// "local" is an ordinary part of a path (/usr/local/...).
void ParseOptions() {
  const std::string& tail = Door.CommandTail;
  Door.ConfigFileName = tail;
  if (Contains(tail, "/") || Contains(tail, "*")) {
    if (Contains(tail, "%IRQ%")) {
      Door.IrqNumber = Int16Number(GetEnv("IRQ"));
    } else {
      // The two characters after the first "/": "/FD" before "/3" gives 0.
      const size_t slash = tail.find('/');
      const std::string digits = slash == std::string::npos ? tail.substr(0, 2) : tail.substr(slash + 1, 2);
      Door.IrqNumber = Int16Number(digits);
    }
  }
  if (Contains(tail, "/FD")) Door.FossilMode = true;
  const size_t blank = tail.find(' ');
  if (blank != std::string::npos) Door.ConfigFileName = tail.substr(0, blank);
}

void StopForOldDos() {
  ConsoleBeep();
  ConsoleSetColor(15, 0);
  ConsoleClear();
  ConsoleWrite("\r\nThis program requires the use of DOS 3.x and above!!\r\n");
  ConsoleBeep();
  WaitSeconds(3);
  EndCall("N");
}

void SetUpLocalCall() {
  CallerRecord& c = Caller;
  c.UserName = "SysOp";
  c.FirstName = "SysOp";
  c.MinutesLeft = 999;
  c.TimesOn = 1;
  c.BbsName = "Local";
  c.ComPort = 1;
  c.LocalMode = true;
  c.NodeNumber = 1;
  c.DisplayOn = true;
  c.LogonTime = TimeText().substr(0, 5);
  c.LogonMinute = FieldMinuteOfDay(c.LogonTime);
  const std::string date = DateText();  // MM-DD-YYYY
  c.LastCallDate = date.substr(0, 2) + date.substr(3, 2) + date.substr(8, 2);
  c.BaudRate = "LOCAL";
  c.PortSpeed = "LOCAL";
  c.AnsiOn = true;
  c.ColorOn = true;
}

// The first occurrence of `token` becomes the variable's value.
void ExpandToken(std::string& path, const std::string& token, const std::string& variable) {
  const size_t at = path.find(token);
  if (at != std::string::npos) path.replace(at, token.size(), GetEnv(variable));
}

[[noreturn]] void StopForUnknownDropFile() {
  ConsoleBeep();
  ConsoleWrite(
      "\r\nConfiguration error!  You must specify the path to one of the following:\r\n"
      "USERS.SYS, PCBOARD.SYS, DOOR.SYS, CALLINFO.BBS, USERINFO.DAT,\r\n"
      "DORINFOx.DEF, SFDOORS.DAT, GTUSER.BBS or TRIBBS.SYS\r\n");
  WaitSeconds(3);
  EndProgram();
}

// The reader is chosen by the end of the path; the first match wins.
void ReadDropFile(const std::vector<std::string>& config) {
  const DropFileFormat* format = FormatForPath(Caller.DropFilePath);
  if (format == nullptr) StopForUnknownDropFile();
  format->read(config);
}

void SetUpRemoteCall() {
  Door.ConfigFileName = TrimBlanks(Door.ConfigFileName);
  if (Door.ConfigFileName.empty()) {
    ShowErrorBanner("No Configuration file has been specified!", false);
    WaitSeconds(3);
    EndProgram();
  }

  const std::vector<std::string> config = AtLocation(Location::kConfiguration, [] {
    std::vector<std::string> lines = ReadTextLines(Door.ConfigFileName);
    if (lines.size() < 4) RaiseFailure(Error::kInputPastEnd);
    std::string path = UpperAscii(TrimBlanks(lines[0]));
    ExpandToken(path, "%PCBDRIVE%", "PCBDRIVE");
    ExpandToken(path, "%PCBDIR%", "PCBDIR");
    ExpandToken(path, "%PCBNODE%", "PCBNODE");
    ExpandToken(path, "%WCNODEID%", "WCNODEID");
    Caller.DropFilePath = path;
    Caller.BbsName = TrimBlanks(lines[1]);
    Caller.SysopName = TrimBlanks(lines[2]) + " " + TrimBlanks(lines[3]);
    // Lines 5 and 6 are numbers only GTUSER.BBS needs; they are read there.
    return lines;
  });

  AtLocation(Location::kConfiguration, [&] { ReadDropFile(config); });
}

void OpenLineAndWatchCarrier() {
  OpenCallerPort();
  SetNoCarrierHandler(CarrierEventHandler);
  EnableNoCarrierEvent(true);
}

void FinishStart() {
  if (Caller.FirstName.empty()) {
    const size_t blank = Caller.UserName.find(' ');
    if (blank != std::string::npos) Caller.FirstName = Caller.UserName.substr(0, blank);
  }
  Caller.LocalMode = Caller.BaudRate == "LOCAL";
  UpdateStatusLine();
  SetCursorRecord(std::clamp<int16_t>(ConsoleCursorRow(), 1, 23),
                  std::clamp<int16_t>(ConsoleCursorCol(), 1, 80));
}

}  // namespace

void OpenCallerPort() {
  if (Door.FossilMode) {
    OpenPort(Caller.ComPort, Door.FossilStatus, {.fossil = true});
    if (Door.FossilStatus != kFossilAnswer) {
      ClearScreen();
      PrintText("Fossil driver not initialized!",
                {.fg = kLightRed, .blink = true, .row = 10, .column = 1, .newLine = true, .centre = true});
      WaitSeconds(5);
      EndCall("Y");
    }
  } else {
    OpenPort(Caller.ComPort, Door.IrqNumber);
  }
}

void StartDoor() {
  RunUnderDoorHandler([] {
    AtLocation(Location::kStartSetUp, [] {
      ParseOptions();
      // Before anything is drawn: with /FD the program's terminal is the
      // caller's line and must not show the sysop's screen.
      AttachLocalTerminal(!Door.FossilMode);

      int16_t major = 0, minor = 0;
      GetDosVersion(major, minor);
      if (major < 3) StopForOldDos();

      Caller.TimeAdjust = 0;
      Caller.DoorStartMinute = FieldMinuteOfDay(TimeText().substr(0, 5));
      Door.LastKeyTime = SecondsSinceMidnight();
      SetCursorRecord(1, 1);

      if (Contains(Door.CommandTail, "LOCAL")) SetUpLocalCall();
    });
    if (!Contains(Door.CommandTail, "LOCAL")) SetUpRemoteCall();

    AtLocation(Location::kStartFinish, FinishStart);
    if (!Caller.LocalMode) AtLocation(Location::kStartPort, OpenLineAndWatchCarrier);
  });
}
