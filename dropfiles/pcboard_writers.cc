// The PCBoard writers: the caller's users-file record, PCBOARD.SYS and, for
// the USERS.SYS type, USERS.SYS, each updated in place from the tables
// (pcboard_layouts.h).
//
// The users file is the BBS's whole user base, shared by every node: only
// the caller's record is written, fetched again just before, so that bytes
// the door does not name are the ones on disk now. PCBOARD.SYS and USERS.SYS
// are written from the records kept at start-up; only the record's own bytes
// are written, so whatever follows it in the file stays.
#include "dropfiles/caller_global.h"
#include "dropfiles/caller_record.h"
#include "dropfiles/pcboard_fields.h"
#include "dropfiles/pcboard_files.h"
#include "dropfiles/pcboard_layouts.h"
#include "dropfiles/writers.h"
#include "platform/errors.h"
#include "platform/failure.h"
#include "platform/files.h"

namespace klinkum {

namespace {

std::string Bytes(const RecordBytes& record, size_t count) {
  return std::string(record.begin(), record.begin() + static_cast<std::ptrdiff_t>(count));
}

// The record kept at start-up, or the file's own when there is none.
RecordBytes PcboardSysAsRead(const std::string& path) {
  if (TheCaller().PcboardSysBytes.size() >= kPcboardSysSize) return TheCaller().PcboardSysBytes;
  return ReadLeadingRecord(path, kPcboardSysSize, kPcboardSysSize);
}

void UpdatePcboardSys(const std::string& path, uint8_t use) {
  RecordBytes sys = PcboardSysAsRead(path);
  EncodeBytes(kPcboardSysLayout, TheCaller(), sys, use);
  WriteFileBytes(path, 0, Bytes(sys, kPcboardSysSize));
}

// USERS.SYS as read at start-up (258 or 285 bytes, as the reader chose).
RecordBytes UsersSysAsRead() {
  if (!TheCaller().UsersSysBytes.empty()) return TheCaller().UsersSysBytes;
  RecordBytes users = ReadLeadingRecord(TheCaller().DropFilePath, kUsersSysExtendedSize, kUsersSysSize);
  CallerRecord asRead;
  DecodeBytes(kUsersSysLayout, users, asRead, kReadInUsersCall);
  if (asRead.UsersSysVersion < kUsersSysExtendedVersion || users.size() < kUsersSysExtendedSize) {
    users.resize(kUsersSysSize);
  }
  return users;
}

}  // namespace

int32_t PcbDayNumber(int16_t year, int16_t month, int16_t day) {
  static constexpr int32_t kDaysBefore[12] = {0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334};
  int64_t days = (static_cast<int64_t>(year) * 36525 - 69397500) / 100 + day;
  if (month >= 1 && month <= 12) days += kDaysBefore[month - 1];
  return static_cast<int32_t>(days);
}

void UpdateUsersRecord() {
  RecordBytes user = ReadUsersRecord(TheCaller());
  EncodeBytes(kUsersRecordLayout, TheCaller(), user, kWriteInBoth);
  WriteFileBytes(TheCaller().UsersFilePath, UsersRecordOffset(TheCaller()), Bytes(user, kUsersRecordSize));
}

void WritePcboardSys() {
  UpdateUsersRecord();
  AtLocation(Location::kWritePcboardSys, [&] { UpdatePcboardSys(TheCaller().DropFilePath, kWriteInPcboardCall); });
}

void WriteUsersSys() {
  UpdateUsersRecord();
  AtLocation(Location::kWriteUsersSysPcboard,
             [&] { UpdatePcboardSys(PcboardSysBeside(TheCaller().DropFilePath), kWriteInUsersCall); });
  RecordBytes users = AtLocation(Location::kWriteUsersSys, [&] { return UsersSysAsRead(); });
  if (users.size() >= kUsersSysExtendedSize) {
    AtLocation(Location::kWriteUsersSysExtended, [&] {
      EncodeBytes(kUsersSysLayout, TheCaller(), users, kWriteInUsersCall);
      EncodeBytes(kUsersSysAliasLayout, TheCaller(), users, kWriteInUsersCall);
      WriteFileBytes(TheCaller().DropFilePath, 0, Bytes(users, kUsersSysExtendedSize));
    });
    return;
  }
  AtLocation(Location::kWriteUsersSys, [&] {
    EncodeBytes(kUsersSysLayout, TheCaller(), users, kWriteInUsersCall);
    WriteFileBytes(TheCaller().DropFilePath, 0, Bytes(users, kUsersSysSize));
  });
}

}  // namespace klinkum
