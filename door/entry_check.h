// The sysop's check of a door entry: what a call with this command line
// would read and how it would reach the caller, in plain words, each
// problem with the one change that mends it. Built from the start-up's own
// reading (ReadDoorEntry), so the check and a call cannot disagree.
#pragma once

#include <string>
#include <vector>

#include "door/start_door.h"

namespace klinkum {

struct CheckReport {
  std::vector<std::string> facts;
  struct Mistake {
    std::string what;  // what is wrong
    std::string mend;  // the one change that mends it
  };
  std::vector<Mistake> problems;

  void Fact(const std::string& text) { facts.push_back(text); }
  void Problem(const std::string& what, const std::string& mend) { problems.push_back({what, mend}); }
  bool Good() const { return problems.empty(); }
  /// One line each, CR LF or "\n" as `newLine` says; the verdict last.
  std::string Text(const std::string& newLine = "\n") const;
  /// The same lines, each cut at blanks to at most `width` columns.
  std::vector<std::string> Lines(size_t width) const;
};

/// The drop file, its caller and minutes, the line and how the door would
/// reach the caller. `inCall`: the line is open now (/CHECK); facts only a
/// call knows are added by CheckOpenLine.
void CheckDoorEntry(CheckReport& report, const DoorEntry& entry);

struct DirectoryCheck {
  std::string directory = ".";
  std::vector<std::string> doorFiles = {};  // the nodes' shared files, beside the log
  std::vector<std::string> webFiles = {};   // read by a web server of another user
};

/// The door directory: writable, owner, group, modes under this umask,
/// whether another node's user could share it, files a web server cannot read.
void CheckDoorDirectory(CheckReport& report, const DirectoryCheck& check);

/// What only a real call tells: the line handed over, the caller's
/// terminal's answer to the cursor probe and its character set, the
/// window size, and whether the door's own terminal is the caller's.
/// Asks the caller's terminal (bytes on the line).
void CheckOpenLine(CheckReport& report);

/// --check CONFIGFILE [options]'s road, also /CHECK's: the report without
/// the game's own files. Never raises.
CheckReport CheckEntryNow(const DirectoryCheck& check);

}  // namespace klinkum
