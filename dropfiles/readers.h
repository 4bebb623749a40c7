// The drop-file readers (module GETSYS): each fills the caller record from
// the file at Caller.DropFilePath and sets Caller.DropFileType first.
// Failures go to the error trap under the format's location number.
#pragma once

#include <cstdint>
#include <string>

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
void ReadUserInfo();          // type 8 (DOOR.SYS beside it read first)
void ReadGtUser();            // type 9
void ReadTriBbs();            // type 10
void ReadDoor32Sys();         // type 11, never written back

/// After ReadDoor32Sys: the line of comm type 1 or 2 becomes the one the
/// next OpenPort drives, unless the line is standard input and output.
/// A handle that is no open descriptor (type 1) or no connected socket
/// (type 2) is Bad File Number (52) under the format's location.
void TakeDoor32Line(bool standardIo);
