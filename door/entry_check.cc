/*
 * Collects facts and problems about a door's command line, configuration, drop file, caller line
 * and directory into one CheckReport, which it then renders as text. CheckEntryNow reads the entry
 * and passes the report by reference through CheckDoorEntry and CheckDoorDirectory. The entry
 * check runs from configuration to drop file to line and stops where a failure leaves the next
 * stage nothing to read; the directory check does not depend on its result. CheckOpenLine is a
 * separate step for a call in progress, because it talks to the caller's terminal. Text puts the
 * verdict after the facts, and Lines wraps that text to a width.
 */
#include "door/entry_check.h"

#include <exception>
#include <string>
#include <vector>

#include "door/caller_charset.h"
#include "door/door_globals.h"
#include "dropfiles/caller_global.h"
#include "dropfiles/caller_record.h"
#include "platform/errors.h"
#include "platform/failure.h"
#include "platform/files.h"
#include "platform/places.h"
#include "platform/serial.h"
#include "platform/system.h"
#include "platform/text.h"

namespace klinkum {

namespace {

// A DOOR.SYS shorter than this lacks the handle (line 36) and the lines a
// BBS reads back.
constexpr size_t kWholeDoorSys = 52;

// Takes the lowest three bits on each pass and puts their digit in front, so the result has
// exactly `digits` places: 0750 with 4 gives '0', '5', '7', '0' from the right, "0750". Short
// values are filled with zeros, and bits above the last place are dropped.
std::string Octal(unsigned mode, int digits) {
  std::string text;
  for (int i = 0; i < digits; ++i, mode >>= 3) text.insert(text.begin(), static_cast<char>('0' + (mode & 7)));
  return text;
}

std::string ErrorWords(int16_t error) {
  return "error " + std::to_string(error) + " (" + ErrorText(error) + ")";
}

// Called with a configError other than 0. A missing file or path, too few lines and every other
// error each get their own mend, as the sysop has something different to do for each.
void CheckConfiguration(CheckReport& report, const DoorEntry& entry) {
  if (entry.configError == Error::kFileNotFound || entry.configError == Error::kPathNotFound) {
    report.Problem("the configuration file " + entry.configFile + " is not there",
                   "create it, or put its right path first on the command line");
  } else if (entry.configError == Error::kInputPastEnd) {
    report.Problem("the configuration file " + entry.configFile + " has fewer than 4 lines",
                   "give it the drop file's path, the BBS's name and the sysop's first and last "
                   "name, one a line");
  } else {
    report.Problem("the configuration file " + entry.configFile + " cannot be read: " +
                       ErrorWords(entry.configError),
                   "make it readable for " + ProcessUserName());
  }
}

// DOOR32.SYS describes its line by comm type and descriptor, the other formats by a COM number, so
// the format decides which fields are read. Comm type 2 with handle 5 gives "a socket handed over
// as descriptor 5 (comm type 2)"; any other type but 0 is called a serial device.
std::string LineWords(const CallerRecord& caller) {
  if (caller.DropFileType == DropFileKind::kDoor32Sys) {
    if (caller.CommType == 0) return "a local call (comm type 0)";
    return std::string(caller.CommType == 2 ? "a socket" : "a serial device") +
           " handed over as descriptor " + std::to_string(caller.CommHandle) + " (comm type " +
           std::to_string(caller.CommType) + ")";
  }
  if (caller.ComPort == 0) return "no port: a local call";
  return "COM" + std::to_string(caller.ComPort) + " at " + caller.BaudRate + " bps";
}

// How this command line would reach the caller, and the mistake of a
// remote caller on a port the BBS does not drive.
void CheckLine(CheckReport& report, const DoorEntry& entry) {
  const CallerRecord& caller = entry.read.record;
  report.Fact("Line in the drop file: " + LineWords(caller));
  // Comm type 0 in a DOOR32.SYS is a local call and has no descriptor to report.
  const bool door32Line = caller.DropFileType == DropFileKind::kDoor32Sys && caller.CommType != 0;
  // The order of these cases matters: a TCP target or /FD on the command line is reported ahead of
  // whatever line the drop file describes, and the COM port comes last, when nothing else applies.
  if (entry.tcp) {
    report.Fact("The door reaches the caller: a TCP connection it opens to " + entry.tcpTarget +
                " (raw bytes)");
  } else if (entry.standardIo) {
    report.Fact("The door reaches the caller: standard input and output (/FD)");
  } else if (entry.read.local) {
    report.Fact("The door reaches the caller: nowhere, a local call at the BBS's keyboard");
  } else if (door32Line) {
    // Telnet or raw bytes is told for a socket only. Outside /CHECK the text adds that the
    // descriptor is not open here, as it belongs to a running call.
    report.Fact("The door reaches the caller: descriptor " + std::to_string(caller.CommHandle) +
                (caller.CommType == 2 ? (entry.raw ? ", raw bytes (/RAW)" : ", telnet") : "") +
                (TheDoor().CheckWanted ? "" : "; only a call has it open (try /CHECK in the door entry)"));
  } else {
    const std::string device = PortDevicePath(caller.ComPort);
    // A variable named after the port, such as COM1, counts as the sysop's own choice of device
    // and silences the /FD problem below.
    const bool named = !GetEnv("COM" + std::to_string(caller.ComPort)).empty();
    report.Fact("The door reaches the caller: the serial device " + device + " (COM" +
                std::to_string(caller.ComPort) + (named ? ", from the environment)" : ")"));
    // One problem at most comes from this pair. While /FD is the likelier mend the device is not
    // looked up; its existence is checked when the variable names it or the platform has no
    // standard-input lines.
    if (!named && kStandardIoLines) {
      report.Problem("the drop file describes a remote caller on COM" + std::to_string(caller.ComPort) +
                         " and /FD is missing: the door would open " + device +
                         ", and a BBS that runs its doors on the caller's terminal would give the "
                         "caller the sysop's keys",
                     "add /FD to the door entry's command line");
    } else if (!FactsOf(device).exists) {
      report.Problem("COM" + std::to_string(caller.ComPort) + " is " + device + ", which is not there",
                     "set COM" + std::to_string(caller.ComPort) + " to the caller's serial device");
    }
  }
}

// Each return leaves out the later facts because they would rest on a record that was not filled.
// The missing format must be handled first, since entry.format is dereferenced from there on.
void CheckDropFile(CheckReport& report, const DoorEntry& entry) {
  if (entry.format == nullptr) {
    report.Problem("the drop file " + entry.dropFilePath +
                       " is none the door reads (USERS.SYS, PCBOARD.SYS, DOOR.SYS, DOOR32.SYS, "
                       "CALLINFO.BBS, USERINFO.DAT, DORINFOx.DEF, SFDOORS.DAT, GTUSER.BBS, TRIBBS.SYS)",
                   std::string("choose one of these in the BBS's door entry and put its path ") +
                       (entry.dropFileGiven ? "after /DROP:" : "on line 1 of " + entry.configFile));
    return;
  }
  const DropFileRead& read = entry.read;
  report.Fact("Drop file: " + entry.dropFilePath + ", read as " + entry.format->name);
  // Every outcome but kRead returns, so the code after the switch can rely on a caller record that
  // was read.
  switch (read.outcome) {
    case DropFileRead::Outcome::kRead:
      break;
    case DropFileRead::Outcome::kMissing:
      report.Problem("the drop file " + entry.dropFilePath + " is not there",
                     std::string("correct ") + (entry.dropFileGiven ? "/DROP:" : "line 1 of " + entry.configFile) +
                         " (the BBS writes it just before it starts the door)");
      return;
    case DropFileRead::Outcome::kFailed:
      // The reader's own words are preferred; the error number is spelled out only when it gave no
      // cause.
      report.Problem("the drop file cannot be used: " + (read.cause.empty() ? ErrorWords(read.error) : read.cause),
                     "choose the whole form of " + std::string(entry.format->name) + " in the BBS's door entry");
      return;
    case DropFileRead::Outcome::kNoCall:
      report.Problem("the drop file says the door must not run", "start the door from a caller's session");
      return;
    case DropFileRead::Outcome::kNoPcboardSys:
      report.Problem("USERS.SYS has no whole PCBOARD.SYS beside it",
                     "have the BBS write PCBOARD.SYS into the same directory");
      return;
  }
  if (entry.format->type == DropFileKind::kDoorSys) {
    // The file is read a second time just to count its lines. A short one was still accepted by
    // the reader, so the problem is noted and the check goes on: 51 lines are reported, 52 pass.
    const size_t lines = ReadTextLines(entry.dropFilePath).size();
    report.Fact("DOOR.SYS has " + std::to_string(lines) + " lines");
    if (lines < kWholeDoorSys)
      report.Problem("DOOR.SYS has " + std::to_string(lines) + " lines, the door needs all 52 (the "
                     "handle on line 36, the lines the BBS reads back)",
                     "choose the 52-line DOOR.SYS in the BBS's door entry");
  }
  const CallerRecord& caller = read.record;
  // A node given with /NODE: wins over the drop file's, and a node number of 0 or less is left out
  // altogether.
  report.Fact("Caller: " + caller.UserName + (caller.AliasName.empty() ? "" : " (handle " + caller.AliasName + ")") +
              ", security level " + std::to_string(caller.SecurityLevel) +
              (!entry.node.empty() ? ", node " + entry.node + " (/NODE:)"
                                   : caller.NodeNumber > 0 ? ", node " + std::to_string(caller.NodeNumber) : ""));
  report.Fact("Minutes: " + std::to_string(caller.MinutesLeft) + " left");
  // No return here: the line is still checked, so the sysop sees both mistakes in one run.
  if (caller.MinutesLeft <= 0)
    report.Problem("the drop file leaves the caller no minutes", "give the caller time in the BBS");
  CheckLine(report, entry);
}

}  // namespace

// Facts come first in the order they were added, then the verdict. Text adds the full stop after
// each problem and mend, so callers pass them without one; the mend is indented by three blanks to
// stand under the text after "1. ".
std::string CheckReport::Text(const std::string& newLine) const {
  std::string text;
  for (const std::string& fact : facts) text += fact + newLine;
  if (problems.empty()) {
    text += "No problems: a call would start and play." + newLine;
    return text;
  }
  text += std::to_string(problems.size()) + (problems.size() == 1 ? " problem:" : " problems:") + newLine;
  for (size_t i = 0; i < problems.size(); ++i)
    text += std::to_string(i + 1) + ". " + problems[i].what + "." + newLine + "   Mend: " + problems[i].mend + "." +
            newLine;
  return text;
}

// Splits Text at its default "\n". As the text ends with one, the loop finishes there and adds no
// empty last line. The width must be greater than 3, because every continued line spends three
// columns on its indent.
std::vector<std::string> CheckReport::Lines(size_t width) const {
  std::vector<std::string> lines;
  size_t start = 0;
  const std::string text = Text();
  for (size_t end = text.find('\n'); end != std::string::npos; start = end + 1, end = text.find('\n', start)) {
    std::string line = text.substr(start, end - start);
    // A continued line goes on under the text, past "1. " or "   ".
    while (line.size() > width) {
      // The search includes position `width` itself, so a piece that fills the width exactly and
      // is followed by a blank stays whole.
      size_t cut = line.rfind(' ', width);
      // A blank within the first four columns may belong to the indent or the number. Cutting at
      // it could give back a line as long as before and never finish, so the word is cut at the
      // width instead.
      if (cut == std::string::npos || cut < 4) cut = width;
      lines.push_back(line.substr(0, cut));
      // The blank at the cut is dropped, while a letter there is kept: 30 letters at width 26
      // leave "   " and the last 4.
      line = "   " + line.substr(line[cut] == ' ' ? cut + 1 : cut);
    }
    lines.push_back(line);
  }
  return lines;
}

// An empty kind means that no line is open; then nothing is sent, and neither terminal nor window
// is reported.
void CheckOpenLine(CheckReport& report) {
  const LineDescription line = DescribeLine();
  const std::string& trouble = LineTroubleAtStart();
  if (line.kind.empty()) {
    report.Fact("Line handed over: none open, the report is on the door's own terminal");
    // The trouble noted at start-up becomes a problem here. If the door's own terminal looks like
    // the caller's, /FD is the mend; otherwise any of the ways to name a line will do.
    if (!trouble.empty())
      report.Problem(trouble, line.ownTerminalLooksLikeCallers ? "add /FD to the door entry's command line"
                                                                : "give the door the caller's line (/FD, /TCP: or COMn)");
  } else {
    report.Fact("Line handed over: " + line.kind + (line.name.empty() ? "" : ", " + line.name) +
                (line.telnet ? ", telnet" : ", raw bytes"));
    // This sends the cursor probe and waits for an answer, so it belongs in the branch with an
    // open line. Its answers also serve as the second source for the window size.
    const TerminalAnswers told = AskCallerTerminal();
    report.Fact(told.answered ? "Caller's terminal: answered the cursor probe; it shows " + told.set + " (" + told.how + ")"
                              : "Caller's terminal: did not answer the cursor probe within 500 ms; the door sends " +
                                    told.set);
    const int rows = line.rows > 0 ? line.rows : told.rows;
    // Chosen by line.rows as well, not by line.cols, so that both numbers come from the same
    // source.
    const int cols = line.rows > 0 ? line.cols : told.cols;
    if (rows > 0)
      report.Fact("Window: " + std::to_string(cols) + "x" + std::to_string(rows) +
                  (line.rows > 0 ? " (the terminal's size)" : " (as the caller's terminal reported it)"));
    else
      report.Fact("Window: not known (no terminal size and no answer)");
    // An unknown size is no problem, only a fact. 80x24 passes; 79x24 and 80x23 are reported.
    if (rows > 0 && (rows < 24 || cols < 80))
      report.Problem("the caller's window is " + std::to_string(cols) + "x" + std::to_string(rows) +
                         ", smaller than the door's 80x24",
                     "have the caller's terminal open at 80x25");
  }
  // Asked whether or not a line is open, since the terminal meant here is the door's own.
  if (line.ownTerminalLooksLikeCallers)
    report.Problem("the door's own terminal " + line.ownTerminal +
                       " looks like the caller's (a pseudo-terminal the BBS made for the door), yet /FD is "
                       "missing: the caller would see the sysop's screen and the sysop's keys would be the caller's",
                   "add /FD to the door entry's command line");
}

// The steps go from the command line inwards, and each return means the next one has no input:
// without a configuration there is no drop-file path to follow.
void CheckDoorEntry(CheckReport& report, const DoorEntry& entry) {
  if (entry.local) {
    report.Fact("LOCAL: a local game for the sysop; no configuration or drop file is read");
    return;
  }
  if (entry.configFile.empty()) {
    report.Problem("no configuration file is named",
                   "put the configuration file's path first on the door's command line");
    return;
  }
  if (entry.configError != 0) {
    CheckConfiguration(report, entry);
    return;
  }
  // With configError at 0 the four lines were read. Index 0 holds the drop file's path, so the
  // BBS's name is 1 and the sysop's two names are 2 and 3.
  report.Fact("Configuration: " + entry.configFile + ", BBS " + TrimBlanks(entry.config[1]) + ", sysop " +
              TrimBlanks(entry.config[2]) + " " + TrimBlanks(entry.config[3]));
  // Notes from reading the entry count as problems, so Good() is false even if the drop file
  // proves right; they do not stop the check.
  for (const std::string& note : entry.notes)
    report.Problem(note, "add /NODE:n with the BBS's node number to the command line, or set the variable");
  CheckDropFile(report, entry);
}

// Looks at the directory as it stands and at the files this process would create in it, which take
// their mode from the umask. The missing rights of either can keep out another node or a web
// server.
void CheckDoorDirectory(CheckReport& report, const DirectoryCheck& check) {
  const PlaceFacts place = FactsOf(check.directory);
  const unsigned mask = CurrentUmask();
  const std::string name = AbsolutePath(check.directory);
  report.Fact("Door directory: " + name + ", owner " + place.owner + ", group " + place.group + ", mode " +
              Octal(place.mode, 4) + (place.writable ? ", writable" : ", not writable") + " for " +
              ProcessUserName());
  // A new file asks for 0666 and loses the umask's bits: 022 leaves 0644, 002 leaves 0664.
  report.Fact("Under umask " + Octal(mask, 3) + " new files get mode " + Octal(0666 & ~mask, 4));
  if (!place.writable)
    report.Problem("the door directory is not writable for " + ProcessUserName() + ", the user the door runs as",
                   "chown " + ProcessUserName() + " " + name + " (or chmod g+w with the door's group)");
  // Sharing needs the group's write bit twice, on the directory and on new files. A directory of
  // mode 0775 is shared under umask 002 but not under 022, where new files get 0644.
  const bool shared = (place.mode & 020) != 0 && (0666 & ~mask & 020) != 0;
  report.Fact(std::string("Another node's user of group ") + place.group +
              (shared ? " could share it" : " could not share it (group-writable directory and umask 002 needed)"));
  for (const std::string& file : check.doorFiles) {
    const PlaceFacts facts = FactsOf(check.directory + "/" + file);
    // A file that does not exist yet is no problem; only one that is there and refuses writing is
    // named.
    if (facts.exists && !facts.writable)
      report.Problem(file + " belongs to " + facts.owner + " and is not writable for " + ProcessUserName(),
                     "chown " + ProcessUserName() + " " + file + " (or give the nodes' users one group)");
  }
  // The same files are gathered in two forms: names parted by blanks for the chmod command, and
  // names with their modes for the message.
  std::string unreadable, modes;
  for (const std::string& file : check.webFiles) {
    const PlaceFacts facts = FactsOf(check.directory + "/" + file);
    if (!facts.exists || OthersMayRead(facts)) continue;
    unreadable += (unreadable.empty() ? "" : " ") + file;
    modes += (modes.empty() ? "" : ", ") + file + " " + Octal(facts.mode, 4);
  }
  if (!unreadable.empty())
    report.Problem("a web server of another user cannot read " + modes, "chmod o+r " + unreadable);
  // Even if today's web files can be read, a umask with the others' read bit would take that right
  // from newly created ones, so this is reported apart from the files' present modes.
  if (!check.webFiles.empty() && (mask & 004) != 0)
    report.Problem("under umask " + Octal(mask, 3) + " the web files are written mode " + Octal(0666 & ~mask, 4) +
                       ", which a web server of another user cannot read",
                   "start the door with umask 022 (002 for nodes of one group)");
  // Readable files do not help behind a closed directory, hence a problem of its own. A directory
  // that does not exist is left out, as it has no mode to judge.
  if (!check.webFiles.empty() && !OthersMayRead(place) && place.exists)
    report.Problem("the door directory is private (mode " + Octal(place.mode, 4) +
                       "): a web server of another user cannot reach the web files",
                   "chmod o+x " + name);
}

// Runs both checks into one report. A mistake in the entry is just an added problem, so the
// directory is checked after it all the same; an exception skips what is left.
CheckReport CheckEntryNow(const DirectoryCheck& check) {
  CheckReport report;
  try {
    CheckDoorEntry(report, ReadDoorEntry());
    CheckDoorDirectory(report, check);
  } catch (const std::exception& e) {
    // The report is declared outside the try block, so the facts gathered before the failure are
    // kept and this problem follows them.
    report.Problem("the check stopped: " + ErrorWords(FailureOf(e).error), "run it again as the door's user");
  }
  return report;
}

}  // namespace klinkum
