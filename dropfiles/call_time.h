// The caller's minutes at a moment, from the times the caller record keeps
// (time granted, the sysop's adjustment, logon and door start). The status
// line shows them, the drop-file writers hand them back, a door reads them.
#pragma once

#include <cstdint>

#include "dropfiles/caller_record.h"

namespace klinkum {

struct CallMinutes {
  int16_t nowMinute = 0;    // minute of the day, +1440 past midnight since door start
  int16_t doorMinutes = 0;  // minutes spent in the door
  int16_t used = 0;         // minutes since logon
  int16_t left = 0;         // minutes left, never below 0
};

/// The minutes at `minuteOfDay` (0..1439) for `caller`.
CallMinutes CallMinutesAt(const CallerRecord& caller, int minuteOfDay);

}  // namespace klinkum
