// The tables of the text drop files, one per format, each in the format's
// own file. formats.cc gives each its row.
#pragma once

#include "dropfiles/line_table.h"

extern const LineFormat kDoorSysFormat;    // type 3
extern const LineFormat kCallInfoFormat;   // type 4
extern const LineFormat kDorInfoFormat;    // type 6
extern const LineFormat kSfDoorsFormat;    // type 7
extern const LineFormat kUserInfoFormat;   // type 8
extern const LineFormat kTriBbsFormat;     // type 10
extern const LineFormat kDoor32SysFormat;  // type 11, never handed back
