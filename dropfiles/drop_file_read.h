// What a drop-file reader gives back: the record was filled, or why not.
//
// Readers draw nothing and end nothing; start-up acts on the outcome (the
// message on the local screen, the error trap, the end of the program).
#pragma once

#include <cstdint>
#include <string>

#include "dropfiles/caller_record.h"
#include "dropfiles/text_fields.h"  // DropFileProblem
#include "platform/failure.h"

namespace klinkum {

struct DropFileRead {
  enum class Outcome : uint8_t {
    kRead,          // the record holds the call
    kMissing,       // no such file: error 53 under `location`
    kFailed,        // a run-time error under `location`
    kNoCall,        // the file says the door must not run (PCBoard's blank rate)
    kNoPcboardSys,  // USERS.SYS without a whole PCBOARD.SYS beside it
  };
  Outcome outcome = Outcome::kRead;
  int16_t error = 0;
  int16_t location = kNoLocation;
  std::string cause = {};  // what the file lacks, for the log; may be empty
  bool local = false;      // the file describes a call at the keyboard


  bool Read() const { return outcome == Outcome::kRead; }
};

/// Every reader gives a local call the rate "LOCAL", whatever its file
/// calls it.
bool RateSaysLocal(const CallerRecord& record);

/// Runs `step` under `location`: a failure it raises becomes the outcome
/// (with DropFileProblem as its cause), else kRead.
template <class Step>
DropFileRead ReadStep(int16_t location, Step&& step);

/// A missing file at `path` as the outcome, else kRead; a write-back killed
/// half-way left a copy beside an existing one (the password in it), which
/// goes.
DropFileRead FindDropFile(const std::string& path, int16_t location);

/// The throwing form, for tests and fuzz targets: a refusal is raised as
/// RunTimeFailure, a file that says the door must not run ends the program.
void RaiseUnlessRead(const DropFileRead& read);

template <class Step>
DropFileRead ReadStep(int16_t location, Step&& step) {
  try {
    AtLocation(location, step);
  } catch (const RunTimeFailure& failure) {
    return {.outcome = DropFileRead::Outcome::kFailed,
            .error = failure.error,
            .location = failure.location,
            .cause = DropFileProblem()};
  }
  return {};
}

}  // namespace klinkum
