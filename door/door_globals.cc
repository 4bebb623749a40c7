/*
 * Holds the one DoorGlobals value behind TheDoor() and puts it, with state that other modules
 * keep, back to program start.
 */
#include "door/door_globals.h"

#include "door/ask_input.h"
#include "door/end_call.h"
#include "door/time_limits.h"
#include "screen/display.h"
#include "screen/door_log.h"
#include "screen/error_trap.h"
#include "screen/status_line.h"

namespace klinkum {

namespace {

DoorGlobals Values;

}  // namespace

DoorGlobals& TheDoor() { return Values; }

void ResetDoorGlobals() {
  // Assigned in place, so references already taken from TheDoor() stay valid.
  Values = DoorGlobals{};
  ResetStatusLine();
  SetMinutesCounter(UpdateTimeCounters);
  SetTimeLimits({});
  RestartIdleTime(0);
  ResetCallEnd();
  // A fresh program: the caller's cursor back home too.
  ResetDisplay();
  ResetAskInput();
  ResetDoorLog();
  SetErrorFileName("");
}

}  // namespace klinkum
