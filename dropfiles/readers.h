// The drop-file readers. Each sets TheCaller().DropFileType first and fills the
// caller record from the file at TheCaller().DropFilePath. A reader draws
// nothing and ends nothing: it gives back what became of the read
// (drop_file_read.h), and start-up acts on that. The text formats are read
// by their tables (line_formats.h); formats.h chooses among them all.
//
// The void forms raise a refusal instead (RaiseUnlessRead), for tests and
// fuzz targets.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "dropfiles/drop_file_read.h"

namespace klinkum {

DropFileRead ReadPcboardSysFiles();  // type 1: PCBOARD.SYS, PCBOARD.DAT, the users file
DropFileRead ReadUsersSysFiles();    // type 2: PCBOARD.SYS beside it as well
/// USERINFO.DAT as a call brings it: the DOOR.SYS beside it first.
DropFileRead ReadUserInfoFiles();
/// GTUSER.BBS as a call brings it: port and node from lines 5 and 6 of the
/// door's configuration (at least 1 each, 1 when missing).
DropFileRead ReadGtUserFile(const std::vector<std::string>& config);
DropFileRead ReadGtUserLine();  // port and node left as they are

/// A call with no drop file, the sysop at the keyboard: the record a BBS
/// would have written for it, logged on now with 999 minutes. The board's
/// name is start-up's, as the configuration gives it for any other call.
void FillLocalCall(CallerRecord& record);

/// Raises error 53 under `location` unless the file exists.
void CheckDropFile(const std::string& path, int16_t location);

void ReadPcbDat();
void ReadPcboardSys();        // type 1
void ReadUsersSys();          // type 2
void ReadDoorSys();           // type 3
void ReadCallInfo();          // type 4
void ReadDorInfo();           // type 6
void ReadSfDoors();           // type 7
void ReadUserInfo();          // type 8, without the DOOR.SYS beside it
void ReadGtUser();            // type 9, port and node left as they are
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

/// USERINFO.DAT's carried counters of lines 17 and 18 as read.
int32_t UserInfoCounter(size_t line);

}  // namespace klinkum
