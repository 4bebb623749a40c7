// The sysop's status line and help bar on rows 24 and 25 of the local
// screen, and the call's time counters, which are kept even when nothing is
// drawn. Nothing here is ever sent to the caller.
#pragma once

/// Recomputes the time counters; draws the status line when the display is
/// on and the status line is not switched off.
void UpdateStatusLine();

/// Recomputes the time counters only, drawing nothing.
void UpdateTimeCounters();

/// Help bar when the status line shows, else the status line again.
void ToggleHelpBar();
