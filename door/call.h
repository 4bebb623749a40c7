// A call on the door kit, the one object a door works through.
//
// A door starts the call from one configuration value (its name, version,
// file stem, the command line the BBS gave it and what it wants of the
// call) and gets back the call: the caller record the drop file filled and
// the line, opened and watched. Asking, keys, printing, files, the log and
// the time left go through it, and the call ends with the drop file handed
// back. There is one call a program; StartCall returns the same object each
// time.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "door/ask_input.h"
#include "dropfiles/caller_record.h"
#include "platform/failure.h"
#include "screen/colours.h"
#include "screen/display.h"

namespace klinkum {

class Call;

struct DoorConfig {
  std::string name = {};         // the door's name: status line, log, farewell
  std::string version = {};      // shown after the name, " V 1.0"
  std::string fileStem = {};     // start of the door's own file names
  std::string commandLine = {};  // everything after the program name, as given
  /// Options the door answers itself before the call starts, as --help
  /// lists them: {"--league-run", "one league run"}.
  std::vector<std::pair<std::string, std::string>> ownOptions = {};
  std::string program = {};  // argv[0]: --help's usage names its file; empty: the stem
  int32_t idleLimit = 300;   // seconds without a key before the call ends; below 60: 300
  int16_t minimumMinutes = 2;  // a caller with fewer minutes left is ended at the next wait
  std::string farewell = "Returning you to DOS";  // a LOCAL game's last line
  std::string errorFile = "PHAND.ERR";  // where the error trap appends its line
  /// Runs once as the call ends, before the farewell and the write-back
  /// (also after a time-out or a lost carrier; not after a failure).
  std::function<void(Call&)> beforeEnd = {};
  int exitStatus = 0;  // the program's exit code after a call that ended without a failure
};

/// The arguments after the program name, joined by one blank: the
/// command line of a DoorConfig.
std::string CommandLine(int argc, char** argv);

/// How a call ends.
enum class Ending {
  kFarewell,  // "Thank you for using ..." and the BBS's name, then back to the BBS
  kSilent,    // straight back to the BBS
};

/// What ShowFile did.
enum class Shown {
  kWhole,    // every line went out
  kQuit,     // the caller stopped it at a pause
  kMissing,  // no such file
};

struct ChoiceOptions {
  int32_t timeout = 0;  // seconds until no choice; 0: none
  int16_t promptFg = kBrightWhite;
  int16_t promptBg = kBlack;
  bool echo = true;     // the key chosen is shown after the prompt, with a line break
};

struct ShowOptions {
  int16_t rows = 22;  // lines between pauses; 0: no pause
};

struct BoxOptions {
  int16_t row = 0;     // of the top-left corner; 0: the cursor's
  int16_t column = 0;
  int16_t width = 0;   // outside, corners included; 0: the longest line's and 4 more
  int16_t fg = kBrightWhite;
  int16_t bg = kBlack;
};

class Call {
 public:
  /// Everything known about the caller, from the drop file.
  const CallerRecord& Record() const;
  /// The start of the door's own file names, as configured.
  const std::string& FileStem() const;
  /// The door entry asked for its check (/CHECK) instead of a call.
  bool CheckWanted() const;

  /// Minutes the caller has left now, as the status line shows them.
  int16_t MinutesLeft() const;

  /// Prompts (colour codes expanded) and returns the caller's answer, or
  /// that the options' time-out came first.
  Answer Ask(const std::string& prompt, const AskOptions& options = {});
  /// One key of the caller's (or the sysop's), shown nowhere; none after
  /// the time-out.
  std::optional<char> GetKey(const KeyOptions& options = {});
  /// Prompts and waits for one of `keys`, either case; returns it as
  /// `keys` has it, none after the time-out. Other keys are ignored.
  std::optional<char> AskChoice(const std::string& prompt, const std::string& keys,
                                const ChoiceOptions& options = {});
  /// Prints to the caller and the local screen.
  void Print(const std::string& text, const PrintOptions& options = {});
  /// Shows a text file of code page 437 bytes, ANSI or plain (a caller
  /// without ANSI gets it without its sequences), pausing after each
  /// screenful with a prompt the caller may answer N to stop.
  Shown ShowFile(const std::string& path, const ShowOptions& options = {});
  /// A double-lined box around `lines`, each row placed under the last.
  void DrawBox(const std::vector<std::string>& lines, const BoxOptions& options = {});
  /// Clears both screens to the background colour.
  void Clear(int16_t background = kBlack);
  /// Puts the cursor at row 1..23, column 1..80 (0 keeps the current one).
  void PlaceCursor(int16_t row, int16_t column);
  /// A line in the door's log (`<fileStem>.LOG`).
  void Log(const std::string& text);
  /// Waits, keeping the time limits and the carrier watch.
  void Pause(int32_t milliseconds);
  /// Waits for Enter.
  void PressEnter();
  /// The caller asked for colour: ANSI and colour for the rest of the call.
  void TurnColourOn();
  /// The caller's name in the capitalisation of names, as a door keeps it
  /// in its own files.
  void NameCaseUserName();

  /// The drop file handed back, the program's exit status; never returns.
  [[noreturn]] void End(Ending ending = Ending::kFarewell);
};

/// The caller asked for colour: ANSI and colour for the rest of the call.
void TurnCallerColourOn();

/// The door's identity and command line, for a command that reads and
/// writes the door's files without a call (no line, no drop file).
void IdentifyDoor(const DoorConfig& config);

/// Reads the configuration file and drop file the command line names (or
/// the local-mode defaults), draws the status line, opens and watches the
/// line. Does not return when the configuration is unusable; a failure of
/// any kind ends the program through the error trap.
Call& StartCall(const DoorConfig& config);

/// A whole door: starts the call, runs `door` on it and ends the call when
/// it returns. Whatever `door` throws ends the call through the error trap,
/// the drop file handed back first.
[[noreturn]] void RunDoor(const DoorConfig& config, const std::function<void(Call&)>& door);

/// Ends the call on a failure of the door's own code: the drop file handed
/// back, then the error trap (the ERROR! screen, the error file's line, the
/// log's end line). Never returns.
[[noreturn]] void EndCallOnFailure(const RunTimeFailure& failure);

}  // namespace klinkum
