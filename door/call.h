// A call on the door kit, the one object a door works through.
//
// A door starts the call from one configuration value (its name, version,
// file stem and the command line the BBS gave it) and gets back the call:
// the caller record the drop file filled, the door's state and the line,
// opened and watched. Asking, printing and the time left go through it, and
// the call ends with the drop file handed back. There is one call a
// program; StartCall returns the same object each time.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "door/ask_input.h"
#include "dropfiles/caller_record.h"
#include "screen/display.h"

namespace klinkum {

struct DoorGlobals;  // door/door_globals.h, the kit's own

struct DoorConfig {
  std::string name;         // the door's name: status line, log, farewell
  std::string version;      // shown after the name, " V 1.0"
  std::string fileStem;     // start of the door's own file names
  std::string commandLine;  // everything after the program name, as given
  /// Options the door answers itself before the call starts, as --help
  /// lists them: {"--league-run", "one league run"}.
  std::vector<std::pair<std::string, std::string>> ownOptions = {};
};

/// The arguments after the program name, joined by one blank: the
/// command line of a DoorConfig.
std::string CommandLine(int argc, char** argv);

class Call {
 public:
  /// Everything known about the caller, from the drop file.
  const CallerRecord& Record() const;
  /// The door's state: command line, configuration, the last key.
  const DoorGlobals& State() const;
  /// The start of the door's own file names, as configured.
  const std::string& FileStem() const;

  /// Minutes the caller has left now, as the status line shows them.
  int16_t MinutesLeft() const;

  /// Prompts (colour codes expanded) and returns the caller's answer, "-1"
  /// after the options' time-out.
  std::string Ask(const std::string& prompt, const AskOptions& options = {});
  /// Prints to the caller and the local screen.
  void Print(const std::string& text, const PrintOptions& options = {});
  /// Waits for Enter.
  void PressEnter();
  /// The caller asked for colour: ANSI and colour for the rest of the call.
  void TurnColourOn();
  /// The caller's name in the capitalisation of names, as a door keeps it
  /// in its own files.
  void NameCaseUserName();

  /// Farewell ("Y" shows it), the drop file handed back, exit code 0.
  [[noreturn]] void End(const std::string& farewell = "Y");
};

/// The caller asked for colour: ANSI and colour for the rest of the call.
void TurnCallerColourOn();

/// The door's identity and command line, for a command that reads and
/// writes the door's files without a call (no line, no drop file).
void IdentifyDoor(const DoorConfig& config);

/// Reads the configuration file and drop file the command line names (or
/// the local-mode defaults), draws the status line, opens and watches the
/// line. Does not return when the configuration is unusable.
Call& StartCall(const DoorConfig& config);

/// The call StartCall started, for the parts of a door that were not handed it.
Call& CurrentCall();

/// A whole door: starts the call, runs `door` on it and ends the call when
/// it returns. A failure on the way is shown, logged and ends the program
/// with its error and location numbers.
[[noreturn]] void RunDoor(const DoorConfig& config, const std::function<void(Call&)>& door);

}  // namespace klinkum
