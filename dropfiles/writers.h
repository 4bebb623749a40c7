// The drop-file writers: the call handed back to the BBS. formats.h chooses
// among them.
#pragma once

#include <cstdint>

namespace klinkum {

void WritePcboardSys();     // type 1
void WriteUsersSys();       // type 2
void UpdateUsersRecord();   // the caller's record in the PCBoard users file
void WriteDoorSys();        // type 3
void WriteCallInfo();       // type 4
void WriteDorInfo();        // type 6
void WriteSfDoors();        // type 7
void WriteUserInfo();       // type 8
void WriteTriBbs();         // type 10

/// PCBoard's day number: (y x 36525 - 69397500) / 100 + d + days before month m.
int32_t PcbDayNumber(int16_t year, int16_t month, int16_t day);

}  // namespace klinkum
