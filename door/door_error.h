// The door's error handler (module PHAND).
//
// Every door routine runs its body under RunUnderDoorHandler: a run-time
// failure that leaves the body clears the local screen and goes to
// ReportError with its error number and the location number of the step it
// came from, which logs it and ends the program without write-back. Steps
// claim their numbers with AtLocation; a failure no step claimed reports 0.
// The game and the program's entry may run their own code under it too.
//
// Location numbers of the door's steps (the drop-file readers and writers
// carry their own):
//     1  start-up before the configuration file (version, options, local set-up)
//    10  reading the configuration file
//    12  start-up after the drop file (names, status line, cursor)
//    15  opening the port at start-up
//   200  time limits (keyboard time-out, time expired)
//   210  closing and re-opening the port while the caller is idle
//   220  handling a lost carrier
//   300  the input routine
//   310  the press-ENTER pause
//  9900  end of call: the farewell
//  9910  end of call: the drop-file write-back (the PCBoard users-file step
//        reports this number)
//  9990  end of call: the pending-error line and the port release
#pragma once

#include "platform/failure.h"

namespace DoorLocation {
constexpr int16_t kStartSetUp = 1;
constexpr int16_t kConfiguration = 10;
constexpr int16_t kStartFinish = 12;
constexpr int16_t kStartPort = 15;
constexpr int16_t kTimeLimits = 200;
constexpr int16_t kPortReopen = 210;
constexpr int16_t kCarrierLoss = 220;
constexpr int16_t kAskInput = 300;
constexpr int16_t kPressEnter = 310;
constexpr int16_t kFarewell = 9900;
constexpr int16_t kWriteBack = 9910;
constexpr int16_t kEndCall = 9990;
}  // namespace DoorLocation

/// Clears the local screen and reports the failure (location 0 when no step
/// claimed it) through ReportError. Never returns.
[[noreturn]] void DoorErrorHandler(const RunTimeFailure& failure);

/// Runs fn() with the door's error handler in force.
template <class Fn>
void RunUnderDoorHandler(Fn&& fn) {
  try {
    fn();
  } catch (const RunTimeFailure& failure) {
    DoorErrorHandler(failure);
  } catch (const std::exception& e) {
    DoorErrorHandler(FailureOf(e));
  }
}
