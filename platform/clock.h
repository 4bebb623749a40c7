// The clock and the waits.
//
// Date and time come from local time as the texts the door works with. Whole
// seconds are waited on the PC timer tick (18 ticks of 1/18.2065 s, about
// 0.989 s each); nothing here busy-waits. The in-memory form keeps a settable
// clock that waits advance at once.
#pragma once

#include <cstdint>
#include <string>

/// Today as "MM-DD-YYYY".
std::string DateText();

/// Now as "HH:MM:SS" (24-hour).
std::string TimeText();

/// Waits n x 18 timer ticks; 0 returns at once.
void WaitSeconds(int16_t n);

/// A short pause of about `milliseconds` (animation frames).
void PauseMilliseconds(int milliseconds);

/// Milliseconds on a clock that only moves forward, for short limits.
int64_t MonotonicMilliseconds();

/// Waits until a byte is waiting on the line or at the local keyboard, a
/// signal arrives, or the next whole second of the clock begins, whichever
/// comes first. The input loop calls it on a pass that found no input.
void WaitForInputOrNextSecond();

/// Waits up to `milliseconds` for a byte on the line; a signal ends it too.
/// Returns at once when a byte is already waiting or no port is open.
void WaitForLineInput(int milliseconds);
