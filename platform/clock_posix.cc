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

namespace klinkum {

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

// Emptied, or a signal that met a forked child before its exec would keep
// every later wait awake.
void EmptyWakeFd(const pollfd& polled) {
  if (polled.fd != HangupWakeFd() || (polled.revents & POLLIN) == 0) return;
  char sink[64];
  while (read(polled.fd, sink, sizeof sink) > 0) {
  }
}

int64_t NanosUntil(const timespec& deadline) {
  timespec now = Now(CLOCK_MONOTONIC);
  return (deadline.tv_sec - now.tv_sec) * kNanosPerSecond + (deadline.tv_nsec - now.tv_nsec);
}

// Sleeps in poll() on the line too: a line that hangs up without a signal
// (a socket, a pty that is not our terminal) ends the pause at once. Only
// its hang-up wakes the pause, not the caller's keys.
void SleepUntil(const timespec& deadline) {
  DrawLocalTerminal();
  for (;;) {
    if (CarrierLost()) return;
    // Without a line nobody else acts on the signal, and a loop of pauses
    // would spin: every later one returns at once.
    if (HangupSignalled()) EndProgram();
    const int64_t left = NanosUntil(deadline);
    if (left <= 0) return;
    pollfd watched[3];
    nfds_t count = 0;
    if (LineFd() >= 0) watched[count++] = {LineFd(), POLLRDHUP, 0};
    if (HangupWakeFd() >= 0) watched[count++] = {HangupWakeFd(), POLLIN, 0};
    // A resized window is drawn anew in the middle of a pause too.
    if (LocalResizeFd() >= 0) watched[count++] = {LocalResizeFd(), POLLIN, 0};
    // poll(), not ppoll(): the clock library used in tests hurries only
    // the former's waits below a second.
    const int64_t millis = (left + 999999) / 1000000;
    if (poll(watched, count, static_cast<int>(millis)) <= 0) continue;
    // A hang-up of either kind shows at the top of the next round.
    for (nfds_t i = 0; i < count; ++i) {
      if (watched[i].fd == LineFd()) NoteLineLook(watched[i].revents, false);
      EmptyWakeFd(watched[i]);
      if (watched[i].fd == LocalResizeFd() && (watched[i].revents & POLLIN) != 0) DrawLocalTerminal();
    }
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

int64_t MonotonicMilliseconds() {
  const timespec now = Now(CLOCK_MONOTONIC);
  return now.tv_sec * 1000LL + now.tv_nsec / 1000000;
}

void WaitForInputOrNextSecond() {
  // A hang-up signal that comes after this look still ends the poll at
  // once: it makes the wake descriptor readable.
  // A line already known gone (an input at its end) is acted on at once.
  if (!HangupSignalled() && !LineInputWaiting() && !CarrierLost()) {
    DrawLocalTerminal();
    pollfd watched[4];
    nfds_t count = 0;
    const int line = LineFd(), keyboard = LocalKeyboardFd();
    for (int fd : {HangupWakeFd(), line, keyboard, LocalResizeFd()})
      if (fd >= 0) watched[count++] = {fd, static_cast<short>(fd == line ? POLLIN | POLLRDHUP : POLLIN), 0};
    timespec wall = Now(CLOCK_REALTIME);
    timespec timeout = {0, static_cast<long>(kNanosPerSecond - wall.tv_nsec)};
    if (timeout.tv_nsec >= kNanosPerSecond) timeout = {1, 0};
    const int ready = ppoll(watched, count, &timeout, nullptr);
    // What the wait saw is the next pass's look at the line and the keyboard.
    for (nfds_t i = 0; ready >= 0 && i < count; ++i) {
      if (watched[i].fd == HangupWakeFd()) EmptyWakeFd(watched[i]);
      if (watched[i].fd == line) NoteLineLook(watched[i].revents, true);
      if (watched[i].fd == keyboard) NoteLocalKeyboardLook(watched[i].revents);
    }
  }
  // Without a line nobody else will act on the signal.
  if (HangupSignalled() && !CarrierLost()) EndProgram();
}

void WaitForLineInput(int milliseconds) {
  if (milliseconds <= 0 || LineFd() < 0 || HangupSignalled() || LineInputWaiting()) return;
  pollfd watched[2];
  nfds_t count = 0;
  const int line = LineFd();
  for (int fd : {HangupWakeFd(), line})
    if (fd >= 0) watched[count++] = {fd, static_cast<short>(fd == line ? POLLIN | POLLRDHUP : POLLIN), 0};
  const timespec timeout = {milliseconds / 1000, (milliseconds % 1000) * 1000000L};
  // The wake descriptor stays readable: the input loop's own wait sees it next.
  if (ppoll(watched, count, &timeout, nullptr) < 0) return;
  NoteLineLook(watched[count - 1].revents, true);
}

}  // namespace klinkum
