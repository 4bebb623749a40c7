// The clock and the waits on a POSIX system.
//
// Waits sleep on the monotonic clock, so a clock change by the sysop or by
// NTP cannot stretch them; the input wait ends with the next whole second
// of the wall clock, when every check of the input loop may change. A
// hang-up or termination signal cuts every wait short: the BBS kills the
// door a few seconds after it, and the drop file must be written first.
#include <poll.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>

#include "platform/clock.h"
#include "platform/console_posix.h"
#include "platform/local_screen.h"
#include "platform/serial.h"
#include "platform/serial_posix.h"
#include "platform/system.h"

namespace {

constexpr int64_t kNanosPerSecond = 1000000000LL;

timespec Now(clockid_t clock) {
  timespec now;
  clock_gettime(clock, &now);
  return now;
}

timespec Plus(timespec base, int64_t nanos) {
  int64_t total = base.tv_nsec + nanos;
  base.tv_sec += total / kNanosPerSecond;
  base.tv_nsec = total % kNanosPerSecond;
  return base;
}

void SleepUntil(const timespec& deadline) {
  DrawLocalTerminal();
  // A resized window is drawn anew in the middle of a pause too.
  while (!HangupSignalled() &&
         clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &deadline, nullptr) == EINTR) {
    DrawLocalTerminal();
  }
}

std::string LocalTimeText(const char* format) {
  time_t now = time(nullptr);
  struct tm local;
  localtime_r(&now, &local);
  char text[32];
  strftime(text, sizeof text, format, &local);
  return text;
}

}  // namespace

std::string DateText() { return LocalTimeText("%m-%d-%Y"); }

std::string TimeText() { return LocalTimeText("%H:%M:%S"); }

void WaitSeconds(int16_t n) {
  if (n <= 0) return;
  // 18 ticks of the PC timer, 1/18.2065 s each.
  int64_t nanos = n * 18 * kNanosPerSecond * 10000 / 182065;
  SleepUntil(Plus(Now(CLOCK_MONOTONIC), nanos));
}

void PauseMilliseconds(int milliseconds) {
  if (milliseconds <= 0) return;
  SleepUntil(Plus(Now(CLOCK_MONOTONIC), milliseconds * 1000000LL));
}

void WaitForInputOrNextSecond() {
  // A hang-up signal that comes after this look still ends the poll at
  // once: it makes the wake descriptor readable.
  if (!HangupSignalled() && !LineInputWaiting()) {
    DrawLocalTerminal();
    pollfd watched[4];
    nfds_t count = 0;
    for (int fd : {HangupWakeFd(), LineFd(), LocalKeyboardFd(), LocalResizeFd()})
      if (fd >= 0) watched[count++] = {fd, POLLIN, 0};
    timespec wall = Now(CLOCK_REALTIME);
    timespec timeout = {0, kNanosPerSecond - wall.tv_nsec};
    if (timeout.tv_nsec >= kNanosPerSecond) timeout = {1, 0};
    if (ppoll(watched, count, &timeout, nullptr) > 0 && watched[0].fd == HangupWakeFd() &&
        (watched[0].revents & POLLIN) != 0) {
      // Emptied, or a signal that met a forked child before its exec would
      // keep every later wait awake.
      char sink[64];
      while (read(watched[0].fd, sink, sizeof sink) > 0) {
      }
    }
  }
  // Without a line nobody else will act on the signal.
  if (HangupSignalled() && CarrierLost() == 0) EndProgram();
}

void WaitForLineInput(int milliseconds) {
  if (milliseconds <= 0 || LineFd() < 0 || HangupSignalled() || LineInputWaiting()) return;
  pollfd watched[2];
  nfds_t count = 0;
  for (int fd : {HangupWakeFd(), LineFd()})
    if (fd >= 0) watched[count++] = {fd, POLLIN, 0};
  const timespec timeout = {milliseconds / 1000, (milliseconds % 1000) * 1000000L};
  // The wake descriptor stays readable: the input loop's own wait sees it next.
  ppoll(watched, count, &timeout, nullptr);
}
