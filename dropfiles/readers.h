// The drop-file readers. Each takes the record as start-up seeded it, sets
// the copy's DropFileType first and fills it from the file at its
// DropFilePath. A reader draws nothing, ends nothing and leaves the live
// record alone: it gives back the record it made and what became of the
// read (drop_file_read.h), and start-up takes both. The text formats are
// read by their tables (line_formats.h); formats.h chooses among them all.
//
// The forms without a seed read into the live record, which takes the
// record made whatever the outcome; the void ones raise a refusal as well
// (RaiseUnlessRead). They are for tests and fuzz targets.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "dropfiles/drop_file_read.h"

namespace klinkum {

/// Type 1: PCBOARD.SYS, PCBOARD.DAT, the users file.
DropFileRead ReadPcboardSysFiles(const CallerRecord& seed);
/// Type 2: PCBOARD.SYS beside it as well.
DropFileRead ReadUsersSysFiles(const CallerRecord& seed);
/// USERINFO.DAT as a call brings it: the DOOR.SYS beside it first.
DropFileRead ReadUserInfoFiles(const CallerRecord& seed);
/// GTUSER.BBS as a call brings it: port and node from lines 5 and 6 of the
/// door's configuration (at least 1 each, 1 when missing).
DropFileRead ReadGtUserFile(const CallerRecord& seed, const std::vector<std::string>& config);
DropFileRead ReadGtUserLine(const CallerRecord& seed);  // port and node left as they are

/// PCBOARD.DAT, found from `record`'s drop-file path and type (or PCBDAT),
/// gives `record` the users file's path.
void ReadPcbDat(CallerRecord& record);

DropFileRead ReadPcboardSysFiles();
DropFileRead ReadUsersSysFiles();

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

/// USERINFO.DAT's carried counters of lines 17 and 18 as read into
/// `record` (the live record without it).
int32_t UserInfoCounter(const CallerRecord& record, size_t line);
int32_t UserInfoCounter(size_t line);

}  // namespace klinkum
