// The sysop's status line and help bar on rows 24 and 25 of the local
// screen, and the call's time counters, which are kept even when nothing is
// drawn. Nothing here is ever sent to the caller.
#pragma once

#include <cstdint>

/// Recomputes the time counters; draws the status line when the display is
/// on and the status line is not switched off.
void UpdateStatusLine();

/// Recomputes the time counters only, drawing nothing.
void UpdateTimeCounters();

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

/// The counters of the last update: the minute of the day (+1440 past
/// midnight since the door started) and the minutes spent in the door.
int16_t StatusNowMinute();
int16_t StatusDoorMinutes();

/// Back to the state at program start (tests start from here).
void ResetStatusLine();
