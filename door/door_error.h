// The door's error handler.
//
// Every door routine runs its body under RunUnderDoorHandler: a run-time
// failure that leaves the body clears the local screen and goes to
// ReportError with its error number and the location number of the step it
// came from, which logs it and ends the program without write-back. Steps
// claim their numbers with AtLocation; a failure no step claimed reports 0.
// The game and the program's entry may run their own code under it too.
// The location numbers are in platform/errors.h.
#pragma once

#include "platform/errors.h"
#include "platform/failure.h"

namespace klinkum {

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

}  // namespace klinkum
