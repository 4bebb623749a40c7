// The sysop's status line and help bar on rows 24 and 25 of the local
// screen. The minutes it shows are counted where the time is kept, even
// when nothing is drawn. Nothing here is ever sent to the caller.
#pragma once

#include <cstdint>
#include <string>

#include "dropfiles/call_time.h"

namespace klinkum {

/// Counts the caller's minutes at `now` ("HH:MM:SS") for the status line.
using MinutesCounter = CallMinutes (*)(const std::string& now);

/// Who counts the minutes the status line shows: the door's time module,
/// which keeps them. Without one they are counted from the record and kept
/// nowhere.
void SetMinutesCounter(MinutesCounter counter);

/// Has the minutes counted; draws the status line with them when the
/// display is on and the status line is not switched off.
void UpdateStatusLine();

/// Help bar when the status line shows, else the status line again.
void ToggleHelpBar();

/// True while the help bar is shown in place of the status line.
bool HelpBarShown();

/// Forgets the help bar: the next ToggleHelpBar shows it.
void ForgetHelpBar();

/// Whether the help bar offers F5's shell; without it the bar names the
/// option that opens it (/SHELL).
void OfferShellKey(bool offered);

/// Off, neither status line nor help bar is drawn (the counters still run).
void SetStatusLineOff(bool off);

/// Back to the state at program start (tests start from here).
void ResetStatusLine();

}  // namespace klinkum
