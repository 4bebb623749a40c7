#include "door/time_limits.h"

#include <string>

#include "door/caller_port.h"
#include "door/door_error.h"
#include "door/door_globals.h"
#include "door/end_call.h"
#include "dropfiles/caller_global.h"
#include "dropfiles/caller_record.h"
#include "platform/clock.h"
#include "platform/console.h"
#include "platform/handed_line.h"
#include "platform/serial.h"
#include "screen/display.h"
#include "screen/door_log.h"
#include "screen/output_sink.h"

namespace klinkum {

namespace {

constexpr int32_t kDaySeconds = 86400;

TimeLimits Limits;
int32_t IdleSince = 0;

bool InReopenWindow(int32_t idle) { return (idle >= 50 && idle <= 55) || (idle >= 110 && idle <= 115); }

[[noreturn]] void EndForKeyboardTimeout() {
  NewLines(2);
  const int minutes = Limits.idleSeconds / 60;
  const int hundredths = Limits.idleSeconds % 60 * 100 / 60;
  PrintText("Keyboard timeout after " + std::to_string(minutes) + "." + std::to_string(hundredths) +
                " minutes . . .",
            {.fg = kLightRed, .beep = true, .newLine = true, .centre = true});
  WaitSeconds(3);
  NoteCallOutcome("keyboard time-out");
  EndCall("Y");
}

[[noreturn]] void EndForTimeExpired() {
  NewLines(1);
  PrintText("Sorry, but your time has expired!",
            {.fg = kLightRed, .beep = true, .newLine = true, .centre = true});
  NoteCallOutcome("time expired");
  EndCall("Y");
}

// A stuck line comes back by closing and re-opening it (a line that would
// hang up at the close gets its settings back in place instead); the modem
// keeps the call because closing leaves DTR up. The two seconds are waited
// before the close, not between close and open: a closed line is back in
// the BBS's own settings, and on a pty those echo the caller's keys and
// turn Enter into a line feed.
void ReopenPort() {
  EnableNoCarrierEvent(false);
  WaitSeconds(2);
  // Closing a pty or a handed line would end it for the BBS side.
  if (!ReopenLineInPlace()) {
    ClosePort();
    OpenCallerPort();
  }
  if (CarrierLost()) HandleCarrierLoss();
  SetNoCarrierHandler(CarrierEventHandler);
  EnableNoCarrierEvent(true);
  PutCallOnTheLine();
}

}  // namespace

void SetTimeLimits(const TimeLimits& limits) { Limits = limits; }

int32_t IdleStart() { return IdleSince; }

void RestartIdleTime(int32_t at) { IdleSince = at; }

CallMinutes MinutesNow() { return CallMinutesAt(TheCaller(), MinuteOfDay(TimeText())); }

CallMinutes UpdateTimeCounters(const std::string& now) {
  const CallMinutes minutes = CallMinutesAt(TheCaller(), MinuteOfDay(now));
  TheCaller().MinutesUsed = minutes.used;
  TheCaller().MinutesLeftNow = minutes.left;
  return minutes;
}

CallMinutes UpdateTimeCounters() { return UpdateTimeCounters(TimeText()); }

TimeCheck CheckTimeLimits(int32_t idleStart) {
  RunUnderDoorHandler([&] {
    AtLocation(Location::kTimeLimits, [&] {
      if (idleStart < 1) idleStart = SecondsSinceMidnight();
      int32_t idle = SecondsSinceMidnight() - idleStart;
      if (idle < 0) idle += kDaySeconds;
      if (Limits.idleSeconds < 60) Limits.idleSeconds = 300;
      if (idle > Limits.idleSeconds) EndForKeyboardTimeout();
      if (TheCaller().MinutesLeftNow < Limits.minimumMinutes) EndForTimeExpired();
      ConsoleSetCursor(CursorRow(), CursorCol());
      if (InReopenWindow(idle) && (!TheCaller().LocalMode || TheCaller().BaudRate != "LOCAL")) {
        AtLocation(Location::kPortReopen, ReopenPort);
      }
    });
  });
  return {.idleStart = idleStart};
}

TimeCheck PauseInCall(int32_t milliseconds, int32_t idleStart) {
  if (CarrierLost()) HandleCarrierLoss();
  const TimeCheck check = CheckTimeLimits(idleStart);
  PauseMilliseconds(milliseconds);
  return check;
}

void HandleCarrierLoss() {
  NoteCallEnding();
  NoteCallOutcome(LineStalled() ? "carrier lost: the line took no output for 60 seconds"
                                 : "carrier lost");
  RunUnderDoorHandler([] {
    AtLocation(Location::kCarrierLoss, [] {
      if (ScreensNow().local) {
        ClearScreen();
        ConsoleSetColor(12, 0);
        ConsoleSetCursor(10, 20);
        ConsoleWrite("Carrier lost ...");
        ConsoleSetColor(11, 0);
        ConsoleWrite(" Loading " + TheCaller().BbsName + "\r\n");
      }
    });
  });
  EndCall("N");
}

void CarrierEventHandler() {
  // The loss is handled once: the handling's own output (and the farewell
  // of an end already under way) meets the dead line again.
  if (CallEnding()) return;
  HandleCarrierLoss();
}

}  // namespace klinkum
