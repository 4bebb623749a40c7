// The tables of PCBoard's records: PCBOARD.SYS, the caller's record in the
// users file and USERS.SYS (with the alias of the 285-byte record). The
// readers and the writers walk them.
#pragma once

#include "dropfiles/byte_table.h"

extern const ByteLayout kPcboardSysLayout;      // 128 bytes (a file may be longer)
extern const ByteLayout kUsersRecordLayout;     // 400 bytes
extern const ByteLayout kUsersSysLayout;        // 258 bytes
extern const ByteLayout kUsersSysAliasLayout;   // the 285-byte record's alias
