// The watch over idle time, the caller's time left and carrier, and the
// minutes of the call, counted and kept here.
#pragma once

#include <cstdint>
#include <string>

#include "dropfiles/call_time.h"
#include "platform/text.h"  // SecondsSinceMidnight, which the watch counts in

namespace klinkum {

/// The caller's minutes now, from the times the record keeps; nothing kept.
CallMinutes MinutesNow();

/// Counts the minutes at `now` ("HH:MM:SS", the clock's time when left out)
/// and keeps them in the record: MinutesUsed and MinutesLeftNow, which the
/// time-expired check reads and the drop-file writers hand back, have their
/// one writer here. The status line draws what this returns.
CallMinutes UpdateTimeCounters(const std::string& now);
CallMinutes UpdateTimeCounters();

/// What the door asked of its call's watch; kept here until the next set.
struct TimeLimits {
  int16_t idleSeconds = 0;     // without a key before the call ends; below 60: 300
  int16_t minimumMinutes = 2;  // fewer minutes left end the call at the next check
};
void SetTimeLimits(const TimeLimits& limits);

/// Seconds since midnight the caller's idle time counts from: a wait's
/// start, a key, the sysop back from a shell restart it.
int32_t IdleStart();
void RestartIdleTime(int32_t at);

/// What a look at the limits leaves for the next one.
struct TimeCheck {
  int32_t idleStart = 0;  // seconds since midnight the idle time counts from
};

/// Keyboard time-out, time expired, periodic port re-open; ends the call
/// (no return) when the caller is idle too long, out of time or gone. Idle
/// time counts from `idleStart`, from now when it is below 1.
TimeCheck CheckTimeLimits(int32_t idleStart);

/// A short pause like any other wait of the call: a lost carrier, an idle
/// caller or the time running out ends the call first. `idleStart` as for
/// CheckTimeLimits; the result goes to the next pause of the same wait.
TimeCheck PauseInCall(int32_t milliseconds, int32_t idleStart);

/// Local notice and EndCall "N". Never returns.
[[noreturn]] void HandleCarrierLoss();

/// The serial layer's no-carrier event: handles the loss once.
void CarrierEventHandler();

}  // namespace klinkum
