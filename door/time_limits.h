// The watch over idle time, the caller's time left and carrier.
#pragma once

#include <cstdint>

/// hours x 3600 + minutes x 60 + seconds of the clock text.
int32_t SecondsSinceMidnight();

/// Keyboard time-out, time expired, periodic port re-open; ends the call
/// (no return) when the caller is idle too long, out of time or gone.
void CheckTimeLimits(int32_t& idleStart);

/// Local notice and EndCall "N". Never returns.
[[noreturn]] void HandleCarrierLoss();

/// The serial layer's no-carrier event: handles the loss once.
void CarrierEventHandler();
