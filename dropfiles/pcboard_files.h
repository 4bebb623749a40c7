// Where PCBoard's record files are and how one record is fetched whole.
//
// A record is read only when the file holds all of it: a short file or a
// record number past the end is a failure, never a record padded with
// whatever the read did not find.
#pragma once

#include <string>

#include "dropfiles/caller_record.h"
#include "dropfiles/pcboard_fields.h"

namespace klinkum {

/// The PCBOARD.SYS in the directory of a USERS.SYS path: the path without
/// its last 9 characters (the name USERS.SYS), then "PCBOARD.SYS".
std::string PcboardSysBeside(const std::string& usersSysPath);

/// Record `caller.UserRecord` of `caller.UsersFilePath`, 400 bytes. Error 63
/// when the file has no such whole record.
RecordBytes ReadUsersRecord(const CallerRecord& caller);

/// Byte offset of `caller.UserRecord` in the users file.
int64_t UsersRecordOffset(const CallerRecord& caller);

/// Up to `size` bytes from the start of the file; error 62 when it holds
/// fewer than `minimum`.
RecordBytes ReadLeadingRecord(const std::string& path, size_t size, size_t minimum);

}  // namespace klinkum
