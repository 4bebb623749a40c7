/*
 * Tests the clock texts against an independent formatting of the same second, and the tick-based
 * wait against both elapsed and processor time.
 */
#include <gtest/gtest.h>
#include <time.h>

#include <cstdlib>

#include "platform/clock.h"

namespace klinkum {

namespace {

std::string Format(time_t when, const char* format) {
  struct tm local;
  localtime_r(&when, &local);
  char text[32];
  strftime(text, sizeof text, format, &local);
  return text;
}

TEST(DateText, ShowsLocalDateAndTimeAsTheDoorReadsThem) {
  // A zone 13 hours off UTC tells local time from UTC on any day.
  const char* previous = std::getenv("TZ");
  // Copied before setenv, which may invalidate the pointer getenv returned.
  std::string saved = previous ? previous : "";
  // POSIX counts zone offsets westward, so -13 means 13 hours ahead of UTC.
  setenv("TZ", "ABC-13", 1);
  tzset();
  time_t before, after;
  std::string date, time;
  // Repeats when the second changes midway, so both texts belong to the one second in `before`.
  do {
    before = ::time(nullptr);
    date = DateText();
    time = TimeText();
    after = ::time(nullptr);
  } while (before != after);
  EXPECT_EQ(date, Format(before, "%m-%d-%Y"));
  EXPECT_EQ(time, Format(before, "%H:%M:%S"));
  if (previous) {
    setenv("TZ", saved.c_str(), 1);
  } else {
    unsetenv("TZ");
  }
  tzset();
}

double Seconds(clockid_t clock) {
  timespec now;
  clock_gettime(clock, &now);
  return now.tv_sec + now.tv_nsec / 1e9;
}

TEST(WaitSeconds, SleepsEighteenTimerTicksASecond) {
  // One "second" is 18 ticks, about 0.989 s; the lower bound of 17 ticks, about 0.934 s, leaves
  // one tick of slack.
  const double tick = 1 / 18.2065;
  struct Row {
    int16_t seconds;
    double atLeast;
  } rows[] = {{0, 0}, {-1, 0}, {1, 17 * tick}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.seconds);
    const double start = Seconds(CLOCK_MONOTONIC);
    // Processor time stays near zero while sleeping; a busy loop would use about as much as the
    // wait lasts.
    const double cpuStart = Seconds(CLOCK_PROCESS_CPUTIME_ID);
    WaitSeconds(row.seconds);
    const double waited = Seconds(CLOCK_MONOTONIC) - start;
    EXPECT_GE(waited, row.atLeast);
    // Generous: only a wait in the wrong unit goes beyond it.
    EXPECT_LT(waited, row.seconds <= 0 ? 1.0 : row.seconds * 18 * tick + 1.0);
    EXPECT_LT(Seconds(CLOCK_PROCESS_CPUTIME_ID) - cpuStart, 0.1) << "a wait sleeps";
  }
}

}  // namespace

}  // namespace klinkum
