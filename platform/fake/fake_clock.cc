// The fake clock: a date and the milliseconds since midnight. Every wait
// moves it on at once and then calls Clock.OnWait, so a test can script
// what happens "meanwhile" (a key, a byte, a hang-up).
#include <cstdio>

#include "platform/clock.h"
#include "platform/fake/fake_platform.h"

namespace {

constexpr int64_t kDayMillis = 24 * 3600000LL;

bool IsLeapYear(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

int DaysInMonth(int year, int month) {
  static const int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (month == 2 && IsLeapYear(year)) return 29;
  return kDays[(month - 1) % 12];
}

void NextDay() {
  if (++Clock.Day <= DaysInMonth(Clock.Year, Clock.Month)) return;
  Clock.Day = 1;
  if (++Clock.Month <= 12) return;
  Clock.Month = 1;
  Clock.Year++;
}

void WaitFor(int64_t milliseconds) {
  if (milliseconds < 0) milliseconds = 0;
  Clock.WaitedMillis += milliseconds;
  AdvanceFakeClock(milliseconds);
  if (Clock.OnWait) Clock.OnWait();
}

}  // namespace

void SetFakeDateTime(int year, int month, int day, int hour, int minute, int second) {
  Clock.Year = year;
  Clock.Month = month;
  Clock.Day = day;
  Clock.Millis = (hour * 3600LL + minute * 60LL + second) * 1000LL;
}

void AdvanceFakeClock(int64_t milliseconds) {
  if (milliseconds <= 0) return;
  Clock.Millis += milliseconds;
  while (Clock.Millis >= kDayMillis) {
    Clock.Millis -= kDayMillis;
    NextDay();
  }
}

std::string DateText() {
  char text[16];
  std::snprintf(text, sizeof text, "%02d-%02d-%04d", Clock.Month % 100, Clock.Day % 100,
                Clock.Year % 10000);
  return text;
}

std::string TimeText() {
  int64_t seconds = Clock.Millis / 1000;
  char text[16];
  std::snprintf(text, sizeof text, "%02d:%02d:%02d", static_cast<int>(seconds / 3600),
                static_cast<int>(seconds / 60 % 60), static_cast<int>(seconds % 60));
  return text;
}

void WaitSeconds(int16_t n) {
  if (n <= 0) return;
  // n x 18 ticks of 1/18.2065 s, to the nearest millisecond.
  WaitFor((n * 18 * 1000 * 10000LL + 182065 / 2) / 182065);
}

void PauseMilliseconds(int milliseconds) {
  if (milliseconds <= 0) return;
  WaitFor(milliseconds);
}

int64_t MonotonicMilliseconds() { return Clock.WaitedMillis; }

void WaitForInputOrNextSecond() {
  if (!Line.Incoming.empty() || !Keyboard.Keys.empty()) return;
  WaitFor(1000 - Clock.Millis % 1000);
}

void WaitForLineInput(int milliseconds) {
  if (milliseconds <= 0 || !Line.Open || !Line.Incoming.empty()) return;
  WaitFor(milliseconds);
}
