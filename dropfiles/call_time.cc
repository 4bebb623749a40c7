/*
 * Works out the minutes from one clock reading, without changing the record.
 */
#include "dropfiles/call_time.h"

#include "platform/text.h"

namespace klinkum {

CallMinutes CallMinutesAt(const CallerRecord& caller, int minuteOfDay) {
  int nowMinute = minuteOfDay;
  // A clock before the door's start has passed midnight: start 1435 and now 5 give 1445, ten
  // minutes in the door.
  if (nowMinute < caller.DoorStartMinute) nowMinute += 1440;
  CallMinutes minutes;
  minutes.nowMinute = ClampToInt16(nowMinute);
  minutes.doorMinutes = ClampToInt16(nowMinute - caller.DoorStartMinute);
  int used = nowMinute - caller.LogonMinute;
  // Needed when midnight fell between logon and door start: logon 1430, start 5 and now 10 give
  // -1420, so 20 minutes used.
  if (used < 0) used += 1440;
  minutes.used = ClampToInt16(used);
  const int left = caller.MinutesLeft - caller.TimeAdjust - minutes.doorMinutes;
  minutes.left = ClampToInt16(left < 1 ? 0 : left);
  return minutes;
}

}  // namespace klinkum
