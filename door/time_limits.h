// The watch over idle time, the caller's time left and carrier.
#pragma once

#include <cstdint>

#include "platform/text.h"  // SecondsSinceMidnight, which the watch counts in

namespace klinkum {

/// Keyboard time-out, time expired, periodic port re-open; ends the call
/// (no return) when the caller is idle too long, out of time or gone.
void CheckTimeLimits(int32_t& idleStart);

/// A short pause like any other wait of the call: a lost carrier, an idle
/// caller or the time running out ends the call first. `idleStart` as for
/// CheckTimeLimits, kept across the pauses of one wait.
void PauseInCall(int32_t milliseconds, int32_t& idleStart);

/// Local notice and EndCall "N". Never returns.
[[noreturn]] void HandleCarrierLoss();

/// The serial layer's no-carrier event: handles the loss once.
void CarrierEventHandler();

}  // namespace klinkum
