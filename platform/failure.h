// Run-time failures.
//
// Any failure the door does not handle on the spot travels as one value, the
// error number of the error trap's table and the location number of the step
// that failed, up to the module's handler, which hands it to ReportError.
// Platform code raises failures without a location; the step that called it
// claims the failure with AtLocation.
#pragma once

#include <cstdint>
#include <exception>

namespace klinkum {

constexpr int16_t kNoLocation = -1;

struct RunTimeFailure {
  int16_t error;
  int16_t location;
};

/// Throws RunTimeFailure{error, location}.
[[noreturn]] void RaiseFailure(int16_t error, int16_t location = kNoLocation);

/// The error number for an errno value of a failed file or device call
/// (ENOENT 53, ENOSPC 61, EACCES 70, path not found 76, ...).
int16_t ErrorNumberForErrno(int err);

/// The failure a standard-library exception stands for: Out of Memory,
/// Out of String Space, Subscript out of range, else Illegal Function Call.
RunTimeFailure FailureOf(const std::exception& e, int16_t location = kNoLocation);

/// The failure the exception being handled stands for, whatever was
/// thrown; only inside a catch block.
RunTimeFailure CurrentFailure(int16_t location = kNoLocation);

/// Runs fn(); a failure that leaves it without a location gets `location`.
template <class Fn>
decltype(auto) AtLocation(int16_t location, Fn&& fn) {
  try {
    return fn();
  } catch (RunTimeFailure& failure) {
    if (failure.location == kNoLocation) failure.location = location;
    throw;
  } catch (const std::exception& e) {
    throw FailureOf(e, location);
  }
}

}  // namespace klinkum
