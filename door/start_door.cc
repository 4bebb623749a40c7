#include "door/start_door.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "door/caller_charset.h"
#include "door/caller_names.h"
#include "door/caller_port.h"
#include "door/door_error.h"
#include "door/door_globals.h"
#include "door/end_call.h"
#include "door/sysop_keys.h"
#include "door/time_limits.h"
#include "dropfiles/caller_global.h"
#include "dropfiles/caller_record.h"
#include "dropfiles/formats.h"
#include "dropfiles/name_fields.h"
#include "dropfiles/readers.h"
#include "dropfiles/text_fields.h"
#include "platform/clock.h"
#include "platform/console.h"
#include "platform/errors.h"
#include "platform/failure.h"
#include "platform/files.h"
#include "platform/handed_line.h"
#include "platform/serial.h"
#include "platform/system.h"
#include "platform/text.h"
#include "screen/colours.h"
#include "screen/display.h"
#include "screen/door_log.h"
#include "screen/error_trap.h"
#include "screen/status_line.h"

namespace klinkum {

namespace {

constexpr int16_t kFossilAnswer = 0x1954;

// "/TCP:host:port": BBS software that waits on a local port for the door.
struct {
  bool Wanted = false;
  std::string Host;
  std::string Port;
} Tcp;

bool Contains(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

// What the command line gives beyond the configuration file.
struct CommandLineValues {
  std::string DropFilePath;  // /DROP:path, empty when not given
  std::string Node;          // /NODE:n, empty when not given
  std::string Charset;       // /CHARSET:set, empty when not given
};

CommandLineValues Given;

// What the drop-file reader left out or read as 0: logged once the call is on.
std::vector<std::string> ReadRemarks;

void TakeDropFilePath(const std::string& value) { Given.DropFilePath = value; }
void TakeCharset(const std::string& value) { Given.Charset = value; }
void TakeNode(const std::string& value) {
  Given.Node = value;
  // The log names the node as the BBS numbers it.
  const long node = std::strtol(value.c_str(), nullptr, 10);
  SetDoorLogNode(node > 0 && node <= 32767 ? static_cast<int>(node) : 0);
}

// The port is after the last ":", so that "[::1]:5000" names IPv6's loopback.
void TakeTcpTarget(const std::string& target) {
  const size_t colon = target.rfind(':');
  Tcp.Wanted = true;
  Tcp.Host = target.substr(0, colon == std::string::npos ? target.size() : colon);
  Tcp.Port = colon == std::string::npos ? "" : target.substr(colon + 1);
  if (Tcp.Host.size() >= 2 && Tcp.Host.front() == '[' && Tcp.Host.back() == ']')
    Tcp.Host = Tcp.Host.substr(1, Tcp.Host.size() - 2);
}

void TakeShell(const std::string&) { TheDoor().ShellWanted = true; }
void TakeRaw(const std::string&) { TheDoor().RawSocket = true; }
void TakeCheck(const std::string&) { TheDoor().CheckWanted = true; }

// Options of the form /NAME:value, one word each (no blanks in the value),
// name in any case, and the flags /NAME, whole words in any case. They are
// taken out of the tail before the classic options are looked for, so that
// a path of theirs holding "LOCAL" or "/FD" means nothing else.
struct ValueOption {
  const char* name;   // with its colon; a flag has none
  const char* value;  // for the help text; empty for a flag
  const char* help;
  void (*take)(const std::string& value);
};

constexpr ValueOption kValueOptions[] = {
    {"/DROP:", "path", "the drop file, instead of line 1 of CONFIGFILE", TakeDropFilePath},
    {"/NODE:", "n", "the node, for %PCBNODE%/%WCNODEID% in line 1 and GTUSER.BBS",
     TakeNode},
    {"/TCP:", "host:port", "connect to the TCP port the BBS listens on for the door", TakeTcpTarget},
    {"/SHELL", "", "F5 opens the sysop's shell in a call too (always when LOCAL)", TakeShell},
    {"/RAW", "", "the inherited socket carries raw bytes, no telnet", TakeRaw},
    {"/CHARSET:", "set", "CP437, UTF8, ASCII or AUTO (ask the caller's terminal)",
     TakeCharset},
    {"/CHECK", "", "show a check of this entry and its line, then hand back", TakeCheck},
};

bool IsFlag(const ValueOption& option) { return std::string(option.name).back() != ':'; }

void Print(const std::string& text) {
  std::fwrite(text.data(), 1, text.size(), stdout);
  std::fflush(stdout);
}

// The file the program was started from, as a sysop types it (no folder,
// no ".exe"); else the stem in lower case.
std::string ProgramName() {
  std::string started = TheDoor().ProgramName;
  started.erase(0, started.find_last_of("/\\") + 1);
  if (started.size() > 4 && UpperAscii(started.substr(started.size() - 4)) == ".EXE") started.resize(started.size() - 4);
  if (!started.empty()) return started;
  std::string name;
  for (char c : TheDoor().FileStem) name += (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
  return name.empty() ? "door" : name;
}

std::string HelpText() {
  std::string text = TheCaller().DoorName + TheCaller().DoorVersion + ", a door for bulletin-board systems.\n";
  // Within 80 columns; a longer usage goes on under the first option.
  const std::string start = "Usage: " + ProgramName() + " ";
  std::string usage = start + "CONFIGFILE [/FD] [LOCAL]";
  for (const ValueOption& option : kValueOptions) {
    const std::string word = std::string("[") + option.name + option.value + "]";
    const size_t rowStart = usage.rfind('\n') == std::string::npos ? 0 : usage.rfind('\n') + 1;
    if (usage.size() - rowStart + 1 + word.size() > 80) {
      usage += "\n" + std::string(start.size() - 1, ' ');
    }
    usage += " " + word;
  }
  text += usage;
  std::vector<std::pair<std::string, std::string>> rows = {
      {"CONFIGFILE", "the door's configuration file"},
      {"/FD", "the caller's line is standard input and output"},
      {"LOCAL", "a local game for the sysop: no configuration, no drop file"}};
  for (const ValueOption& option : kValueOptions)
    rows.emplace_back(std::string(option.name) + option.value, option.help);
  for (const auto& row : TheDoor().OwnOptions) rows.push_back(row);
  rows.emplace_back("--help", "this text");
  rows.emplace_back("--version", "the door's name and version");
  size_t width = 0;
  for (const auto& [left, help] : rows) width = std::max(width, left.size());
  text += "\n";
  // One column for every description, however long the longest option.
  for (const auto& [left, help] : rows)
    text += "  " + left + std::string(width + 2 - left.size(), ' ') + help + "\n";
  return text;
}

// --help and --version answer and end; the door's /NAME:value options are
// taken out; the rest of the tail stays exactly as the BBS gave it.
void TakeCommandLine() {
  Given = {};
  Tcp = {};
  ReadRemarks.clear();
  std::string& tail = TheDoor().CommandTail;
  size_t at = 0;
  while ((at = tail.find_first_not_of(' ', at)) != std::string::npos) {
    const size_t end = std::min(tail.find(' ', at), tail.size());
    const std::string word = tail.substr(at, end - at);
    if (word == "--help" || word == "--version") {
      Print(word == "--help" ? HelpText() : TheCaller().DoorName + TheCaller().DoorVersion + "\n");
      EndProgram();
    }
    const ValueOption* taken = nullptr;
    for (const ValueOption& option : kValueOptions) {
      const std::string name = option.name;
      if (UpperAscii(IsFlag(option) ? word : word.substr(0, name.size())) == name) taken = &option;
    }
    if (taken == nullptr) {
      at = end;
      continue;
    }
    taken->take(word.substr(std::string(taken->name).size()));
    // The word goes with the blank before it (or after it, at the start).
    const size_t from = at > 0 ? at - 1 : at;
    const size_t to = at > 0 ? end : std::min(end + 1, tail.size());
    tail.erase(from, to - from);
    at = from;
  }
}

// Options are matched as typed, in upper case only: on Linux a lower-case
// "local" is an ordinary part of a path (/usr/local/...).
void ParseOptions() {
  TakeCommandLine();
  const std::string& tail = TheDoor().CommandTail;
  TheDoor().ConfigFileName = tail;
  if (Contains(tail, "/") || Contains(tail, "*")) {
    if (Contains(tail, "%IRQ%")) {
      TheDoor().IrqNumber = Int16Number(GetEnv("IRQ"));
    } else {
      // The two characters after the first "/": "/FD" before "/3" gives 0.
      const size_t slash = tail.find('/');
      const std::string digits = slash == std::string::npos ? tail.substr(0, 2) : tail.substr(slash + 1, 2);
      TheDoor().IrqNumber = Int16Number(digits);
    }
  }
  if (Contains(tail, "/FD")) TheDoor().FossilMode = true;
  const size_t blank = tail.find(' ');
  if (blank != std::string::npos) TheDoor().ConfigFileName = tail.substr(0, blank);
  // The connection is the line, whatever else the command line says.
  if (Tcp.Wanted) TheDoor().FossilMode = false;
}

void StopForOldDos() {
  NoteCallOutcome("DOS older than 3");
  ConsoleBeep();
  ConsoleSetColor(15, 0);
  ConsoleClear();
  ConsoleWrite("\r\nThis program requires the use of DOS 3.x and above!!\r\n");
  ConsoleBeep();
  WaitSeconds(3);
  EndCall("N");
}

void SetUpLocalCall() {
  TheDoor().LocalGame = true;
  FillLocalCall(TheCaller());
  TheCaller().BbsName = "Local";
}

// Every occurrence of `token` becomes `value` (a path may need the node
// twice). An empty value is remembered for the line of a failure to come.
void ExpandToken(std::string& path, const std::string& token, const std::string& value,
                 const std::string& variable, std::vector<std::string>& notes) {
  if (path.find(token) == std::string::npos) return;
  if (value.empty()) notes.push_back(token + " in the drop-file path: " + variable + " is not set");
  for (size_t at = path.find(token); at != std::string::npos; at = path.find(token, at + value.size()))
    path.replace(at, token.size(), value);
}

// /NODE:n comes before the environment.
std::string NodeValue(const std::string& variable) {
  return Given.Node.empty() ? GetEnv(variable) : Given.Node;
}

[[noreturn]] void StopForUnknownDropFile() {
  const std::string& path = TheCaller().DropFilePath;
  // Where the path came from, and whether it is text at all.
  NoteStartDetail(Given.DropFilePath.empty() ? "line 1 of " + TheDoor().ConfigFileName + " names it"
                                             : "named by /DROP:");
  if (WithoutControlBytes(path) != path) NoteStartDetail("it holds control bytes, left out here");
  LogStartFailure("configuration error: the drop file " + path +
                  " is none of USERS.SYS, PCBOARD.SYS, DOOR.SYS, DOOR32.SYS, CALLINFO.BBS, "
                  "USERINFO.DAT, DORINFOx.DEF, SFDOORS.DAT, GTUSER.BBS, TRIBBS.SYS");
  ConsoleBeep();
  ConsoleWrite(
      "\r\nConfiguration error!  You must specify the path to one of the following:\r\n"
      "USERS.SYS, PCBOARD.SYS, DOOR.SYS, CALLINFO.BBS, USERINFO.DAT,\r\n"
      "DORINFOx.DEF, SFDOORS.DAT, GTUSER.BBS or TRIBBS.SYS\r\n"
      "DOOR32.SYS is read as well.\r\n");
  WaitSeconds(3);
  EndProgram();
}

// A reader's last message, on a cleared local screen for 4 seconds; nothing
// goes to the caller, the line is not open yet. Row 0: at the top.
void ShowReaderMessage(const std::string& message, int16_t colour, int16_t row, int16_t col) {
  ConsoleSetColor(kLightGrey, kBlack);
  ConsoleClear();
  ConsoleSetColor(colour, kBlack);
  if (row > 0) ConsoleSetCursor(row, col);
  ConsoleWrite(message);
  WaitSeconds(4);
}

// What a reader refused becomes the local screen's message, the error
// trap's report or the end of the program.
void ActOnRead(const DropFileRead& read) {
  switch (read.outcome) {
    case DropFileRead::Outcome::kRead:
      return;
    case DropFileRead::Outcome::kMissing:
      ShowReaderMessage("Error reading System File!!", kLightRed, 19, 20);
      RaiseFailure(read.error, read.location);
    case DropFileRead::Outcome::kFailed:
      // The log says what the file lacks, the error line only where.
      if (!read.cause.empty()) NoteStartDetail(read.cause);
      RaiseFailure(read.error, read.location);
    case DropFileRead::Outcome::kNoCall:
      EndProgram();
    case DropFileRead::Outcome::kNoPcboardSys:
      ShowReaderMessage("Error reading PCBOARD.SYS", kBrightWhite, 0, 0);
      EndProgram();
  }
}

// The reader is chosen by the end of the path, in upper case (a /DROP:
// path keeps its case); the first match wins.
const DropFileFormat* DropFileFormatOf(const std::string& path) { return FormatForPath(UpperAscii(path)); }

DropFileRead ReadWithFormat(const DropFileFormat& format, const std::vector<std::string>& config) {
  std::vector<std::string> lines = config;
  if (!Given.Node.empty() && format.type == DropFileKind::kGtUser) {
    // /NODE: stands for line 6, the node GTUSER.BBS itself does not give.
    if (lines.size() < 5) lines.resize(5, "1");
    lines.resize(6);
    lines[5] = Given.Node;
  }
  return format.read(TheCaller(), lines);
}

void ReadDropFile(const std::vector<std::string>& config) {
  const DropFileFormat* format = DropFileFormatOf(TheCaller().DropFilePath);
  if (format == nullptr) StopForUnknownDropFile();
  const DropFileRead read = ReadWithFormat(*format, config);
  // Also a refused read's fields: the log of the failure may show them.
  TheCaller() = read.record;
  ReadRemarks = read.remarks;
  for (const std::string& remark : ReadRemarks) NoteStartDetail(remark);
  ActOnRead(read);
  if (format->type == DropFileKind::kDoor32Sys)
    TakeDoor32Line({.standardIo = TheDoor().FossilMode || Tcp.Wanted, .raw = TheDoor().RawSocket});
}

// Lines 1 to 4 into the caller record; lines 5 and 6 are numbers only
// GTUSER.BBS needs, read there. Raises as any file read does.
std::vector<std::string> ReadConfiguration(std::vector<std::string>& notes) {
  std::vector<std::string> lines = ReadTextLines(TheDoor().ConfigFileName);
  if (lines.size() < 4) RaiseFailure(Error::kInputPastEnd);
  if (Given.DropFilePath.empty()) {
    std::string path = UpperAscii(TrimBlanks(lines[0]));
    ExpandToken(path, "%PCBDRIVE%", GetEnv("PCBDRIVE"), "PCBDRIVE", notes);
    ExpandToken(path, "%PCBDIR%", GetEnv("PCBDIR"), "PCBDIR", notes);
    ExpandToken(path, "%PCBNODE%", NodeValue("PCBNODE"), "PCBNODE", notes);
    ExpandToken(path, "%WCNODEID%", NodeValue("WCNODEID"), "WCNODEID", notes);
    TheCaller().DropFilePath = path;
  } else {
    TheCaller().DropFilePath = Given.DropFilePath;
  }
  TheCaller().BbsName = TrimBlanks(lines[1]);
  TheCaller().SysopName = TrimBlanks(lines[2]) + " " + TrimBlanks(lines[3]);
  return lines;
}

void SetUpRemoteCall() {
  TheDoor().ConfigFileName = TrimBlanks(TheDoor().ConfigFileName);
  if (TheDoor().ConfigFileName.empty()) {
    LogStartFailure("no configuration file named on the command line");
    ShowErrorBanner("No Configuration file has been specified!", false);
    WaitSeconds(3);
    EndProgram();
  }

  const std::vector<std::string> config = AtLocation(Location::kConfiguration, [] {
    std::vector<std::string> notes;
    std::vector<std::string> lines = ReadConfiguration(notes);
    for (const std::string& note : notes) NoteStartDetail(note);
    return lines;
  });

  AtLocation(Location::kConfiguration, [&] { ReadDropFile(config); });
}

// Ends before anything is drawn: the door's terminal may be the caller's
// own, with a BBS that runs its doors there and a command line without /FD.
[[noreturn]] void EndForNoCarrierAtStart() {
  NoteCallOutcome("no carrier on " + PortDeviceName() +
                  " when the door started; a BBS that runs its doors on the caller's terminal "
                  "needs /FD on the command line");
  AttachLocalTerminal(false);
  EndCall("N");
}

void OpenLine() {
  if (Tcp.Wanted) ConnectTcpLine(Tcp.Host, Tcp.Port);
  OpenCallerPort();
}

// Where a device can tell, a line without carrier has no caller on it.
bool NoCarrierAtStart() { return !TheDoor().FossilMode && PortHasModemLines() && CarrierLost(); }

void WatchCarrier() {
  SetNoCarrierHandler(CarrierEventHandler);
  EnableNoCarrierEvent(true);
}

// /CHECK: what would end the call at its line is told in the report instead,
// which then goes to the local screen alone.
std::string LineTrouble;

void OpenLineForCheck() {
  LineTrouble.clear();
  try {
    OpenLine();
  } catch (const RunTimeFailure& failure) {
    LineTrouble = "the caller's line could not be opened: error " + std::to_string(failure.error) + " (" +
                  ErrorText(failure.error) + ")";
    TheCaller().LocalMode = true;
    return;
  }
  if (NoCarrierAtStart()) {
    LineTrouble = "no carrier on " + PortDeviceName() + " when the door started";
    ClosePort();
    TheCaller().LocalMode = true;
    return;
  }
  WatchCarrier();
}

void OpenLineAndWatchCarrier() {
  if (TheDoor().CheckWanted) return OpenLineForCheck();
  OpenLine();
  if (NoCarrierAtStart()) EndForNoCarrierAtStart();
  WatchCarrier();
}

void FinishStart() {
  // Where the names enter: every later use sees them clean.
  CleanCallerNames();
  FirstNameFromUserName(TheCaller());
  // /FD: the caller is on standard input and output, also when the drop file
  // says the call is local (some BBS software says so of every such call).
  TheCaller().LocalMode = RateSaysLocal(TheCaller()) && !(TheDoor().FossilMode && !TheDoor().LocalGame);
  // A local call the drop file describes has the caller at the keyboard.
  TheDoor().CallerAtKeyboard = TheCaller().LocalMode && !TheDoor().LocalGame;
  OfferShellKey(SysopMayShell());
  UpdateStatusLine();
  SetCursorRecord(std::clamp<int16_t>(ConsoleCursorRow(), 1, 23),
                  std::clamp<int16_t>(ConsoleCursorCol(), 1, 80));
}

}  // namespace

void OpenCallerPort() {
  if (TheDoor().FossilMode) {
    // Standard input and output carry the call whatever port the drop file
    // names, none included (a local call under /FD).
    TheDoor().FossilStatus = OpenPort(std::max<int16_t>(TheCaller().ComPort, 1), {.fossil = true});
    if (TheDoor().FossilStatus != kFossilAnswer) {
      ClearScreen();
      const std::string why = StandardIoLineMissingReason();
      NoteCallOutcome("the caller's line (standard input and output) is not open" +
                      (why.empty() ? "" : "; " + why));
      PrintText("Fossil driver not initialized!",
                {.fg = kLightRed, .blink = true, .row = 10, .column = 1, .newLine = true, .centre = true});
      WaitSeconds(5);
      EndCall("Y");
    }
  } else {
    OpenPort(TheCaller().ComPort, {.irq = TheDoor().IrqNumber});
  }
}

void PutCallOnTheLine() { TheCaller().LocalMode = false; }

void StartDoor() {
  // The minutes the status line shows are the ones this call keeps.
  SetMinutesCounter(UpdateTimeCounters);
  RunUnderDoorHandler([] {
    AtLocation(Location::kStartSetUp, [] {
      ParseOptions();
      // After --help and --version, which log nothing.
      if (!TheDoor().FileStem.empty()) SetDoorLogName(TheDoor().FileStem + ".LOG");
      TellCallerStartFailures(TheDoor().FossilMode);
      // Before anything is drawn: with /FD the program's terminal is the
      // caller's line and must not show the sysop's screen.
      AttachLocalTerminal(!TheDoor().FossilMode);

      if (GetDosVersion().major < 3) StopForOldDos();

      TheCaller().TimeAdjust = 0;
      TheCaller().DoorStartMinute = FieldMinuteOfDay(TimeText().substr(0, 5));
      RestartIdleTime(SecondsSinceMidnight());
      SetCursorRecord(1, 1);

      if (Contains(TheDoor().CommandTail, "LOCAL")) SetUpLocalCall();
    });
    if (!Contains(TheDoor().CommandTail, "LOCAL")) SetUpRemoteCall();

    AtLocation(Location::kStartFinish, FinishStart);
    if (!TheCaller().LocalMode) AtLocation(Location::kStartPort, OpenLineAndWatchCarrier);
    LogCallStart();
    for (const std::string& remark : ReadRemarks) LogCallNote(remark);
    ChooseCallerCharset(Given.Charset);
  });
}

const std::string& LineTroubleAtStart() { return LineTrouble; }

DoorEntry ReadDoorEntry() {
  DoorEntry entry;
  // A call has taken its options out of the tail already.
  if (!TheDoor().GivenCommandTail.empty()) TheDoor().CommandTail = TheDoor().GivenCommandTail;
  ParseOptions();
  entry.local = Contains(TheDoor().CommandTail, "LOCAL");
  entry.standardIo = TheDoor().FossilMode;
  entry.tcp = Tcp.Wanted;
  entry.tcpTarget = Tcp.Host + ":" + Tcp.Port;
  entry.raw = TheDoor().RawSocket;
  entry.charset = Given.Charset;
  entry.node = Given.Node;
  entry.configFile = TrimBlanks(TheDoor().ConfigFileName);
  entry.dropFileGiven = !Given.DropFilePath.empty();
  if (entry.local || entry.configFile.empty()) return entry;
  try {
    entry.config = AtLocation(Location::kConfiguration, [&] { return ReadConfiguration(entry.notes); });
  } catch (const RunTimeFailure& failure) {
    entry.configError = failure.error;
    entry.configLocation = failure.location;
    return entry;
  }
  entry.bbsName = TheCaller().BbsName;
  entry.dropFilePath = TheCaller().DropFilePath;
  entry.format = DropFileFormatOf(entry.dropFilePath);
  if (entry.format == nullptr) return entry;
  try {
    entry.read = AtLocation(Location::kConfiguration,
                            [&] { return ReadWithFormat(*entry.format, entry.config); });
  } catch (const RunTimeFailure& failure) {
    entry.read = {.outcome = DropFileRead::Outcome::kFailed, .error = failure.error,
                  .location = failure.location};
  }
  return entry;
}

}  // namespace klinkum
