/*
 * Turns a caller's paths and record number into whole byte records. ReadUsersRecord checks the
 * number, then the file length, then the bytes it got, so that each doubt ends in a failure before
 * a record is handed out.
 */
#include "dropfiles/pcboard_files.h"

#include "dropfiles/caller_record.h"
#include "platform/errors.h"
#include "platform/failure.h"
#include "platform/files.h"

namespace klinkum {

namespace {


RecordBytes ToRecord(const std::string& bytes) { return RecordBytes(bytes.begin(), bytes.end()); }

}  // namespace

std::string PcboardSysBeside(const std::string& usersSysPath) {
  // NODE/USERS.SYS keeps NODE/; a path shorter than the name keeps nothing.
  size_t keep = usersSysPath.size() >= 9 ? usersSysPath.size() - 9 : 0;
  return usersSysPath.substr(0, keep) + "PCBOARD.SYS";
}

int64_t UsersRecordOffset(const CallerRecord& caller) {
  if (caller.UserRecord < 1) RaiseFailure(Error::kBadRecordNumber);
  // Records count from 1, so record 2 starts at byte 400.
  return (static_cast<int64_t>(caller.UserRecord) - 1) * static_cast<int64_t>(kUsersRecordSize);
}

RecordBytes ReadUsersRecord(const CallerRecord& caller) {
  int64_t offset = UsersRecordOffset(caller);
  if (offset + static_cast<int64_t>(kUsersRecordSize) > FileLength(caller.UsersFilePath)) {
    RaiseFailure(Error::kBadRecordNumber);
  }
  RecordBytes record = ToRecord(ReadFileBytes(caller.UsersFilePath, offset, kUsersRecordSize));
  // The file may have shrunk since its length was taken.
  if (record.size() != kUsersRecordSize) RaiseFailure(Error::kBadRecordNumber);
  return record;
}

RecordBytes ReadLeadingRecord(const std::string& path, size_t size, size_t minimum) {
  RecordBytes record = ToRecord(ReadFileBytes(path, 0, static_cast<int64_t>(size)));
  // A length between `minimum` and `size` passes, and the caller must look at it.
  if (record.size() < minimum) RaiseFailure(Error::kInputPastEnd);
  return record;
}

}  // namespace klinkum
