// The clock and the waits on Windows.
//
// Waits run on the performance counter, which a clock change cannot move;
// the input wait is one WaitForMultipleObjects on the line's pending read
// and the console's input, and ends with the next whole second of the local
// time.
#include <windows.h>

#include <algorithm>
#include <ctime>

#include "platform/clock.h"
#include "platform/console_win.h"
#include "platform/local_screen.h"
#include "platform/serial.h"
#include "platform/serial_win.h"
#include "platform/system.h"

namespace klinkum {

namespace {

int64_t CounterMicros() {
  static const int64_t perSecond = [] {
    LARGE_INTEGER f;
    QueryPerformanceFrequency(&f);
    return static_cast<int64_t>(f.QuadPart);
  }();
  LARGE_INTEGER now;
  QueryPerformanceCounter(&now);
  return static_cast<int64_t>(now.QuadPart / perSecond * 1000000 +
                              now.QuadPart % perSecond * 1000000 / perSecond);
}

// A pause: the caller's hang-up or the BBS ending the door ends it at once
// (the line's read ends with the hang-up; keys only fill the buffer).
void SleepMicros(int64_t micros) {
  const int64_t deadline = CounterMicros() + micros;
  for (;;) {
    if (CarrierLost()) return;
    // Without a line nobody else acts on the end, and a loop of pauses
    // would spin: every later one returns at once.
    if (HangupSignalled()) EndProgram();
    const int64_t left = deadline - CounterMicros();
    if (left <= 0) return;
    DWORD millis = static_cast<DWORD>((left + 999) / 1000);
    if (const int poll = LinePollMilliseconds(); poll > 0) millis = std::min<DWORD>(millis, poll);
    HANDLE watched[2];
    DWORD count = 0;
    watched[count++] = static_cast<HANDLE>(HangupSignalEvent());
    if (!LineInputWaiting())
      if (HANDLE line = static_cast<HANDLE>(LineReadEvent())) watched[count++] = line;
    WaitForMultipleObjects(count, watched, FALSE, millis);
  }
}

std::string LocalTimeText(const char* format) {
  SYSTEMTIME now;
  GetLocalTime(&now);
  char text[32];
  if (format[0] == 'D')
    std::snprintf(text, sizeof text, "%02u-%02u-%04u", now.wMonth, now.wDay, now.wYear);
  else
    std::snprintf(text, sizeof text, "%02u:%02u:%02u", now.wHour, now.wMinute, now.wSecond);
  return text;
}

}  // namespace

std::string DateText() { return LocalTimeText("D"); }

std::string TimeText() { return LocalTimeText("T"); }

void WaitSeconds(int16_t n) {
  if (n <= 0) return;
  // 18 ticks of the PC timer, 1/18.2065 s each.
  SleepMicros(n * 18 * 1000000LL * 10000 / 182065);
}

void PauseMilliseconds(int milliseconds) {
  if (milliseconds <= 0) return;
  SleepMicros(milliseconds * 1000LL);
}

int64_t MonotonicMilliseconds() { return CounterMicros() / 1000; }

void WaitForInputOrNextSecond() {
  if (!HangupSignalled() && !LineInputWaiting()) {
    DrawLocalTerminal();
    SYSTEMTIME now;
    GetLocalTime(&now);
    DWORD millis = 1000 - now.wMilliseconds;
    if (const int poll = LinePollMilliseconds(); poll > 0) millis = std::min<DWORD>(millis, poll);
    HANDLE watched[3];
    DWORD count = 0;
    for (void* h : {LineReadEvent(), LocalKeyboardHandle(), HangupSignalEvent()})
      if (h != nullptr) watched[count++] = static_cast<HANDLE>(h);
    if (count == 0)
      Sleep(millis);
    else
      WaitForMultipleObjects(count, watched, FALSE, millis);
  }
  // Without a line nobody else will act on the end.
  if (HangupSignalled() && !CarrierLost()) EndProgram();
}

void WaitForLineInput(int milliseconds) {
  if (milliseconds <= 0 || HangupSignalled() || LineInputWaiting()) return;
  if (HANDLE line = static_cast<HANDLE>(LineReadEvent())) {
    HANDLE watched[2] = {line, static_cast<HANDLE>(HangupSignalEvent())};
    WaitForMultipleObjects(2, watched, FALSE, static_cast<DWORD>(milliseconds));
  } else if (const int poll = LinePollMilliseconds(); poll > 0)
    Sleep(static_cast<DWORD>(std::min(milliseconds, poll)));
}

}  // namespace klinkum
