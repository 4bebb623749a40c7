/*
 * Checks that a drop file exists and turns a reader's outcome into a raised failure or the end of
 * the program.
 */
#include "dropfiles/drop_file_read.h"

#include "dropfiles/readers.h"
#include "platform/errors.h"
#include "platform/files.h"
#include "platform/system.h"

namespace klinkum {

DropFileRead FindDropFile(const std::string& path, int16_t location) {
  if (!FileExists(path))
    return {.outcome = DropFileRead::Outcome::kMissing, .error = Error::kFileNotFound, .location = location};
  // Reached only when the file itself exists; a missing one returns above and its copies stay.
  RemoveTemporaryCopies(path);
  return {};
}

bool RateSaysLocal(const CallerRecord& record) { return record.BaudRate == "LOCAL"; }

void RaiseUnlessRead(const DropFileRead& read) {
  switch (read.outcome) {
    case DropFileRead::Outcome::kRead:
      return;
    case DropFileRead::Outcome::kMissing:
    case DropFileRead::Outcome::kFailed:
      // Must not return, or control would fall into the cases that end the program.
      RaiseFailure(read.error, read.location);
    case DropFileRead::Outcome::kNoCall:
    case DropFileRead::Outcome::kNoPcboardSys:
      EndProgram();
  }
}

void CheckDropFile(const std::string& path, int16_t location) { RaiseUnlessRead(FindDropFile(path, location)); }

}  // namespace klinkum
