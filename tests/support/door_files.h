// Files a BBS leaves for the door: the door's configuration file and a
// DOOR.SYS, as CR LF text. Tests start from the default lines and change
// the few that matter to them (line n is element n - 1).
#pragma once

#include <string>
#include <vector>

/// The 52 lines of a DOOR.SYS for a remote caller on COM1 at 38400 bps with
/// colour, 60 minutes left (line 19), user "JOHN DOE".
std::vector<std::string> DoorSysLines();

/// The 11 lines of a DOOR32.SYS for a remote caller on the inherited socket
/// kHandedLineFd (comm type 2), handle "Jo\xFFn" (a 255 in the name),
/// real name "John Doe", 60 minutes left, ANSI, node 1.
std::vector<std::string> Door32SysLines();

/// DOOR32.SYS as BBS software writes it for a door on standard input and
/// output: Door32SysLines() with comm type 0 (a local call) and handle -1.
std::vector<std::string> StandardIoDoor32SysLines();

/// The door's configuration file: drop-file path, BBS name, sysop's first
/// and last name.
std::vector<std::string> ConfigLines(const std::string& dropFilePath);

/// Lines joined, each ended by CR LF.
std::string CrLfText(const std::vector<std::string>& lines);

/// A CR LF (or LF) text split into its lines, without the line ends.
std::vector<std::string> SplitLines(const std::string& text);
