// The door's program-wide values besides the caller record.
//
// Set at start-up (StartDoor) or by the game's identity step and read by
// every part of the door.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace klinkum {

struct DoorGlobals {
  // Identity, set by the game before start-up.
  std::string FileStem;         // "Klinkum": score file and plain bulletin names
  std::string ProgramName;      // argv[0] as started; empty: unknown
  std::vector<std::pair<std::string, std::string>> OwnOptions;  // the door's, for --help

  // Command line and configuration.
  std::string CommandTail;      // everything after the program name, options taken out
  std::string GivenCommandTail;  // the same as the BBS gave it
  std::string ConfigFileName;   // command tail cut at its first blank
  bool FossilMode = false;     // the line is the BBS's standard input/output (/FD)
  bool LocalGame = false;      // started with LOCAL: the sysop is the caller
  bool ShellWanted = false;    // /SHELL: the sysop's F5 may open a shell in a call
  bool RawSocket = false;      // /RAW: the inherited socket carries no telnet
  bool CheckWanted = false;    // /CHECK: the call shows a check of the entry and hands back
  bool CallerAtKeyboard = false;  // the drop file's local call: the keyboard is the caller's
  int16_t IrqNumber = 0;        // IRQ for a direct UART; no meaning on Linux
  int16_t FossilStatus = 0;     // driver answer of OpenPort in FOSSIL mode; 0x1954 = present

  // Input.
  bool ChatActive = false;     // the sysop chats
};

/// The door's values of the call, kept file-static by their module; the
/// kit's own, not installed: a door asks its Call (FileStem(), CheckWanted()).
DoorGlobals& TheDoor();

// Back to the values at program start (tests start from here).
void ResetDoorGlobals();

}  // namespace klinkum
