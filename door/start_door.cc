#include "door/start_door.h"

#include <string>
#include <vector>

#include "door/caller_port.h"
#include "door/door_error.h"
#include "door/door_globals.h"
#include "door/end_call.h"
#include "door/time_limits.h"
#include "dropfiles/caller_record.h"
#include "dropfiles/readers.h"
#include "dropfiles/text_fields.h"
#include "platform/clock.h"
#include "platform/console.h"
#include "platform/files.h"
#include "platform/handed_line.h"
#include "platform/serial.h"
#include "platform/system.h"
#include "screen/display.h"
#include "screen/error_trap.h"
#include "screen/status_line.h"

namespace {

constexpr int16_t kFossilAnswer = 0x1954;
constexpr int16_t kInputPastEnd = 62;

// "/TCP:host:port": BBS software that waits on a local port for the door.
struct {
  bool Wanted = false;
  std::string Host;
  std::string Port;
} Tcp;

bool Contains(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

bool EndsWith(const std::string& text, const std::string& end) {
  return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

// The port is after the last ":", so that "[::1]:5000" names IPv6's loopback.
void ParseTcpOption(const std::string& tail) {
  const size_t at = tail.find("/TCP:");
  Tcp = {};
  if (at == std::string::npos) return;
  std::string target = tail.substr(at + 5);
  target = target.substr(0, target.find(' '));
  const size_t colon = target.rfind(':');
  Tcp.Wanted = true;
  Tcp.Host = target.substr(0, colon == std::string::npos ? target.size() : colon);
  if (colon != std::string::npos) Tcp.Port = target.substr(colon + 1);
  if (Tcp.Host.size() >= 2 && Tcp.Host.front() == '[' && Tcp.Host.back() == ']')
    Tcp.Host = Tcp.Host.substr(1, Tcp.Host.size() - 2);
  // The connection is the line, whatever else the command line says.
  Door.FossilMode = 0;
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
  if (Contains(tail, "/FD")) Door.FossilMode = 1;
  const size_t blank = tail.find(' ');
  if (blank != std::string::npos) Door.ConfigFileName = tail.substr(0, blank);
  ParseTcpOption(tail);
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
  c.LocalMode = 1;
  c.NodeNumber = 1;
  c.DisplayOn = -1;
  c.LogonTime = TimeText().substr(0, 5);
  c.LogonMinute = MinuteOfDay(c.LogonTime);
  const std::string date = DateText();  // MM-DD-YYYY
  c.LastCallDate = date.substr(0, 2) + date.substr(3, 2) + date.substr(8, 2);
  c.BaudRate = "LOCAL";
  c.PortSpeed = "LOCAL";
  c.AnsiOn = -1;
  c.ColorOn = -1;
}

// The first occurrence of `token` becomes the variable's value.
void ExpandToken(std::string& path, const std::string& token, const std::string& variable) {
  const size_t at = path.find(token);
  if (at != std::string::npos) path.replace(at, token.size(), GetEnv(variable));
}

int16_t AtLeastOne(const std::string& line) {
  const int16_t value = Int16Number(line);
  return value < 1 ? 1 : value;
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
  std::string& path = Caller.DropFilePath;
  const std::string last12 = path.size() > 12 ? path.substr(path.size() - 12) : path;
  if (EndsWith(path, "PCBOARD.SYS")) {
    ReadPcboardSys();
  } else if (EndsWith(path, "USERS.SYS")) {
    ReadUsersSys();
  } else if (EndsWith(path, "DOOR.SYS")) {
    ReadDoorSys();
  } else if (EndsWith(path, "CALLINFO.BBS")) {
    ReadCallInfo();
  } else if (Contains(last12, "DORINFO")) {
    ReadDorInfo();
  } else if (EndsWith(path, "SFDOORS.DAT")) {
    ReadSfDoors();
  } else if (EndsWith(path, "USERINFO.DAT")) {
    // The caller's details come from the DOOR.SYS beside it.
    const std::string userInfo = path;
    path = userInfo.substr(0, userInfo.size() - 12) + "DOOR.SYS";
    ReadDoorSys();
    path = userInfo;
    ReadUserInfo();
  } else if (EndsWith(path, "GTUSER.BBS")) {
    Caller.ComPort = config.size() >= 5 ? AtLeastOne(config[4]) : 1;
    Caller.NodeNumber = config.size() >= 6 ? AtLeastOne(config[5]) : 1;
    ReadGtUser();
  } else if (EndsWith(path, "TRIBBS.SYS")) {
    ReadTriBbs();
  } else if (EndsWith(path, "DOOR32.SYS")) {
    ReadDoor32Sys();
    TakeDoor32Line(Door.FossilMode == 1 || Tcp.Wanted);
  } else {
    StopForUnknownDropFile();
  }
}

void SetUpRemoteCall() {
  Door.ConfigFileName = TrimBlanks(Door.ConfigFileName);
  if (Door.ConfigFileName.empty()) {
    ShowErrorBanner("No Configuration file has been specified!", false);
    WaitSeconds(3);
    EndProgram();
  }

  const std::vector<std::string> config = AtLocation(DoorLocation::kConfiguration, [] {
    std::vector<std::string> lines = ReadTextLines(Door.ConfigFileName);
    if (lines.size() < 4) RaiseFailure(kInputPastEnd);
    std::string path = UpperCase(TrimBlanks(lines[0]));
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

  AtLocation(DoorLocation::kConfiguration, [&] { ReadDropFile(config); });
}

void OpenLineAndWatchCarrier() {
  if (Tcp.Wanted) ConnectTcpLine(Tcp.Host, Tcp.Port);
  OpenCallerPort();
  SetNoCarrierHandler(CarrierEventHandler);
  EnableNoCarrierEvent(true);
}

void FinishStart() {
  if (Caller.FirstName.empty()) {
    const size_t blank = Caller.UserName.find(' ');
    if (blank != std::string::npos) Caller.FirstName = Caller.UserName.substr(0, blank);
  }
  Caller.LocalMode = Caller.BaudRate == "LOCAL" ? 1 : 0;
  UpdateStatusLine();
  Door.CursorRow = ConsoleCursorRow();
  Door.CursorCol = ConsoleCursorCol();
  if (Door.CursorRow < 1) Door.CursorRow = 1;
  if (Door.CursorRow > 23) Door.CursorRow = 23;
  if (Door.CursorCol < 1) Door.CursorCol = 1;
  if (Door.CursorCol > 80) Door.CursorCol = 80;
}

}  // namespace

void OpenCallerPort() {
  if (Door.FossilMode == 1) {
    OpenPort(Caller.ComPort, Door.FossilStatus, 0, 0, 0, 3, 1);
    if (Door.FossilStatus != kFossilAnswer) {
      ClearScreen(0);
      PrintText("Fossil driver not initialized!", 12, 0, 1, 0, 10, 1, 1, 1, 0, 0);
      WaitSeconds(5);
      EndCall("Y");
    }
  } else {
    OpenPort(Caller.ComPort, Door.IrqNumber, 0, 0, 0, 3, 0);
  }
}

void StartDoor() {
  RunUnderDoorHandler([] {
    AtLocation(DoorLocation::kStartSetUp, [] {
      ParseOptions();
      // Before anything is drawn: with /FD the program's terminal is the
      // caller's line and must not show the sysop's screen.
      AttachLocalTerminal(Door.FossilMode == 0);

      int16_t major = 0, minor = 0;
      GetDosVersion(major, minor);
      if (major < 3) StopForOldDos();

      Caller.TimeAdjust = 0;
      Door.CrLf = "\r\n";
      Door.EscText = "\x1b";
      Door.SpaceText = " ";
      Door.BackspaceText = "\b";
      Caller.CrLf = Door.CrLf;
      Caller.DoorStartMinute = MinuteOfDay(TimeText().substr(0, 5));
      Door.LastKeyTime = SecondsSinceMidnight();
      Door.CursorRow = 1;
      Door.CursorCol = 1;

      if (Contains(Door.CommandTail, "LOCAL")) SetUpLocalCall();
    });
    if (!Contains(Door.CommandTail, "LOCAL")) SetUpRemoteCall();

    AtLocation(DoorLocation::kStartFinish, FinishStart);
    if (Caller.LocalMode == 0) AtLocation(DoorLocation::kStartPort, OpenLineAndWatchCarrier);
  });
}
