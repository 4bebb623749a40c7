#include <gtest/gtest.h>
#include <time.h>

#include <cstdlib>

#include "platform/clock.h"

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
  std::string saved = previous ? previous : "";
  setenv("TZ", "ABC-13", 1);
  tzset();
  time_t before, after;
  std::string date, time;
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

}  // namespace
