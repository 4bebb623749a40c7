/*
 * Checks the clock parsers with a table of good, short and malformed texts, and the small text and
 * number helpers with one-line expectations at their edges.
 */
#include "platform/text.h"

#include <gtest/gtest.h>

namespace klinkum {

namespace {

TEST(ClockText, MinutesAndSecondsOfTheDay) {
  // For 13:45:10 the minute is 13 * 60 + 45 = 825, and the seconds are 825 * 60 + 10 = 49510.
  struct Row {
    const char* time;
    int minute;
    int32_t seconds;
  } rows[] = {
      {"00:00:00", 0, 0},
      {"13:45:10", 825, 49510},
      {"23:59:59", 1439, 86399},
      {"09:05", 545, 32700},  // no seconds: they count 0
      {"", 0, 0},
      {"1x:3y:zz", 630, 37800},  // a non-digit counts 0: 10:30:00
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.time);
    EXPECT_EQ(MinuteOfDay(row.time), row.minute);
    EXPECT_EQ(SecondsOfDay(row.time), row.seconds);
  }
}

TEST(SmallHelpers, TextAndNumbers) {
  EXPECT_EQ(UpperAscii("abc Z \x84\x94 m\xFF"), "ABC Z \x84\x94 M\xFF");  // CP437 letters keep their case
  EXPECT_TRUE(EndsWith("/BBS/DOOR.SYS", "DOOR.SYS"));
  EXPECT_TRUE(EndsWith("X", ""));
  // Here the end is longer than the text, so the size check alone must answer.
  EXPECT_FALSE(EndsWith("SYS", ".SYS"));
  EXPECT_EQ(Repeat('\xCD', 3), "\xCD\xCD\xCD");
  EXPECT_EQ(Repeat(' ', 0), "");
  EXPECT_EQ(Repeat(' ', -4), "");
  EXPECT_EQ(NumberField(62), " 62 ");
  EXPECT_EQ(NumberField(0), " 0 ");
  EXPECT_EQ(NumberField(-3), "-3 ");
  // A bare cast would wrap 40000 to -25536; the clamp has to stop at the limit instead.
  EXPECT_EQ(ClampToInt16(40000), 32767);
  EXPECT_EQ(ClampToInt16(-40000), -32768);
  EXPECT_EQ(ClampToInt16(-5), -5);
}

}  // namespace

}  // namespace klinkum
