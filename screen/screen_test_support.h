// Shared start of the screen tests: an empty call on the in-memory
// platform with a remote ANSI colour caller on an open line and the local
// display on, and a temporary working directory for the error log.
#pragma once

#include <string>

#include "dropfiles/caller_global.h"
#include "dropfiles/call_time.h"
#include "dropfiles/caller_record.h"
#include "platform/text.h"
#include "platform/fake/fake_platform.h"
#include "platform/fake/work_directory.h"
#include "screen/display.h"
#include "screen/screen_reset.h"
#include "screen/status_line.h"

namespace klinkum {

inline void StartScreenTest() {
  ResetScreenLayer();
  // The minutes as the door's time module counts them for the status line.
  SetMinutesCounter([](const std::string& now) {
    const CallMinutes minutes = CallMinutesAt(TheCaller(), MinuteOfDay(now));
    TheCaller().MinutesUsed = minutes.used;
    TheCaller().MinutesLeftNow = minutes.left;
    return minutes;
  });
  TheCaller().DisplayOn = true;
  TheCaller().AnsiOn = true;
  TheCaller().ColorOn = true;
  TheCaller().LocalMode = false;
  Line.Open = true;
}

}  // namespace klinkum
