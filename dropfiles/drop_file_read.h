// What a drop-file reader gives back: the record it made, and whether it
// was filled or why not.
//
// Readers draw nothing, end nothing and leave the live record alone: each
// fills its own copy of the record it was given. Start-up takes the record
// whatever the outcome (a refused read leaves what it had filled, which the
// log may show), then acts on the outcome (the message on the local screen,
// the error trap, the end of the program).
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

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
  std::vector<std::string> remarks = {};  // what was left out or read as 0, for the log
  bool local = false;      // the file describes a call at the keyboard
  CallerRecord record = {};  // as the reader left it, also when refused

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

/// Runs `body` on a copy of `seed`; the copy, as `body` left it, goes with
/// the outcome `body` gives.
template <class Body>
DropFileRead ReadInto(const CallerRecord& seed, Body&& body);

/// A reader of one text file of kind `type`: the file found, `decode`
/// run on the record under `location`, a local call told by its rate.
template <class Decode>
DropFileRead ReadTextDropFile(const CallerRecord& seed, DropFileKind type, int16_t location,
                              Decode&& decode);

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

template <class Body>
DropFileRead ReadInto(const CallerRecord& seed, Body&& body) {
  CallerRecord record = seed;
  DropFileRead read = body(record);
  read.record = std::move(record);
  return read;
}

template <class Decode>
DropFileRead ReadTextDropFile(const CallerRecord& seed, DropFileKind type, int16_t location,
                              Decode&& decode) {
  return ReadInto(seed, [&](CallerRecord& record) {
    record.DropFileType = type;
    DropFileRead found = FindDropFile(record.DropFilePath, location);
    if (!found.Read()) return found;
    DropFileRead read = ReadStep(location, [&] { decode(record); });
    read.local = read.Read() && RateSaysLocal(record);
    read.remarks = DropFileRemarks();
    return read;
  });
}

}  // namespace klinkum
