/*
 * Checks CallMinutesAt row by row on a fresh record, setting just the four times the calculation
 * reads.
 */
#include "dropfiles/call_time.h"

#include <gtest/gtest.h>

#include <string>

namespace klinkum {

TEST(CallMinutesAt, CountsFromTheRecordsTimes) {
  struct Row {
    std::string name;
    int16_t logon, doorStart, granted, adjust;
    int now;
    // The values run now, door, used, left. Past midnight, 5 becomes 1445: 10 minutes after the
    // start at 1435, 15 after logon at 1430, and 60 - 10 = 50 left. Time used before the door
    // started does not reduce what is left.
    CallMinutes expected;
  } rows[] = {
      {"at the door's start", 600, 610, 60, 0, 610, {610, 0, 10, 60}},
      {"twenty minutes in", 600, 610, 60, 0, 630, {630, 20, 30, 40}},
      {"the sysop took five", 600, 610, 60, 5, 630, {630, 20, 30, 35}},
      {"past midnight", 1430, 1435, 60, 0, 5, {1445, 10, 15, 50}},
      {"out of time stays at 0", 600, 610, 10, 0, 640, {640, 30, 40, 0}},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    CallerRecord caller;
    caller.LogonMinute = r.logon;
    caller.DoorStartMinute = r.doorStart;
    caller.MinutesLeft = r.granted;
    caller.TimeAdjust = r.adjust;
    const CallMinutes m = CallMinutesAt(caller, r.now);
    EXPECT_EQ(m.nowMinute, r.expected.nowMinute);
    EXPECT_EQ(m.doorMinutes, r.expected.doorMinutes);
    EXPECT_EQ(m.used, r.expected.used);
    EXPECT_EQ(m.left, r.expected.left);
  }
}

}  // namespace klinkum
