// The drop-file readers: each fills the caller record from the file at
// Caller.DropFilePath and sets Caller.DropFileType first. Failures travel as
// RunTimeFailure under the format's location number. formats.h chooses
// among them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace klinkum {

/// Returns when the file exists; otherwise "Error reading System File!!"
/// and error 53 under `location` through the error trap.
void CheckDropFile(const std::string& path, int16_t location);

void ReadPcbDat();
void ReadPcboardSys();        // type 1
void ReadUsersSys();          // type 2
void ReadUsersSysExtended();  // the 285-byte USERS.SYS record
void ReadDoorSys();           // type 3
void ReadCallInfo();          // type 4
void ReadDorInfo();           // type 6
void ReadSfDoors();           // type 7
void ReadUserInfo();          // type 8
void ReadGtUser();            // type 9

/// USERINFO.DAT as a call brings it: the DOOR.SYS beside it first.
void ReadUserInfoCall();
/// GTUSER.BBS as a call brings it: port and node from lines 5 and 6 of the
/// door's configuration (at least 1 each, 1 when missing).
void ReadGtUserCall(const std::vector<std::string>& config);
void ReadTriBbs();            // type 10
void ReadDoor32Sys();         // never written back

struct Door32LineOptions {
  bool standardIo = false;  // the line is standard input and output (/FD, /TCP:)
  bool raw = false;         // the socket of comm type 2 carries raw bytes (/RAW)
};

/// After ReadDoor32Sys: the line of comm type 1 or 2 becomes the one the
/// next OpenPort drives, unless the line is standard input and output.
/// The socket of comm type 2 carries telnet unless `raw`. A handle that is
/// no open descriptor (type 1) or no connected socket (type 2) is Bad File
/// Number (52) under the format's location.
void TakeDoor32Line(const Door32LineOptions& options = {});

/// Forget the lines a format only carries (a fresh program).
void ForgetCallInfoLines();
void ForgetSfDoorsLines();
void ForgetUserInfoLines();
void ForgetTriBbsLines();

/// USERINFO.DAT's carried counters of lines 17 and 18 as read.
int32_t UserInfoCounter(size_t line);

}  // namespace klinkum
