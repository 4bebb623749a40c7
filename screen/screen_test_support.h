// Shared start of the screen tests: an empty call on the in-memory
// platform with a remote ANSI colour caller on an open line and the local
// display on, and a temporary working directory for the error log.
#pragma once

#include <string>

#include "door/door_globals.h"
#include "door/kit_reset.h"
#include "dropfiles/caller_global.h"
#include "dropfiles/caller_record.h"
#include "platform/fake/fake_platform.h"
#include "platform/fake/work_directory.h"
#include "screen/display.h"

namespace klinkum {

inline void StartScreenTest() {
  ResetKit();
  TheCaller().DisplayOn = true;
  TheCaller().AnsiOn = true;
  TheCaller().ColorOn = true;
  TheCaller().LocalMode = false;
  Line.Open = true;
}

}  // namespace klinkum
