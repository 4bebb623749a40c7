// The PCBoard readers: PCBOARD.SYS (type 1) and USERS.SYS (type 2, with the
// PCBOARD.SYS beside it), each with PCBOARD.DAT to find the users file and
// the caller's record in it. The fields are the tables' (pcboard_layouts.h).
//
// Each binary record is read whole and kept in the caller record, so that
// the writers can hand back every byte the door does not name.
#include <vector>

#include "dropfiles/caller_global.h"
#include "dropfiles/caller_record.h"
#include "dropfiles/pcboard_fields.h"
#include "dropfiles/pcboard_files.h"
#include "dropfiles/pcboard_layouts.h"
#include "dropfiles/readers.h"
#include "platform/errors.h"
#include "platform/failure.h"
#include "platform/files.h"
#include "platform/system.h"
#include "platform/text.h"

namespace klinkum {

namespace {

constexpr size_t kUsersFileLine = 29;

// PCBOARD.SYS as a whole: BBS software writes longer files, whose tail must
// survive the write-back.
RecordBytes ReadWholePcboardSys(const std::string& path) {
  std::string bytes = ReadWholeFile(path);
  if (bytes.size() < kPcboardSysSize) RaiseFailure(Error::kInputPastEnd);
  return RecordBytes(bytes.begin(), bytes.end());
}

// The PCBOARD.SYS fields the call takes. PCBoard leaves the rate blank when
// the door must not run at all; the record then stays as it was.
bool TakePcboardSys(const RecordBytes& sys, uint8_t use) {
  CallerRecord taken = TheCaller();
  DecodeBytes(kPcboardSysLayout, sys, taken, use);
  if (taken.BaudRate.empty()) return false;
  TheCaller() = std::move(taken);
  TheCaller().PcboardSysBytes = sys;
  return true;
}

void TakeUsersSys(const RecordBytes& users) {
  DecodeBytes(kUsersSysLayout, users, TheCaller(), kReadInUsersCall);
  TheCaller().UsersSysBytes = users;
}

DropFileRead ReadUsersSysExtended() {
  return ReadStep(Location::kReadUsersSysExtended, [&] {
    RecordBytes users = ReadLeadingRecord(TheCaller().DropFilePath, kUsersSysExtendedSize, kUsersSysSize);
    if (users.size() < kUsersSysExtendedSize) {
      // The version asks for the alias, but the file ends before it: the
      // record is the short one, and the bytes past it are not data.
      users.resize(kUsersSysSize);
      TakeUsersSys(users);
      return;
    }
    TakeUsersSys(users);
    DecodeBytes(kUsersSysAliasLayout, users, TheCaller(), kReadInUsersCall);
  });
}

}  // namespace

void ReadPcbDat() {
  AtLocation(Location::kReadPcbDat, [&] {
    TheCaller().PcbDatPath = TrimBlanks(GetEnv("PCBDAT"));
    if (TheCaller().PcbDatPath.empty()) {
      std::string drop = TrimBlanks(TheCaller().DropFilePath);
      if (TheCaller().DropFileType == DropFileKind::kUsersSys) {
        TheCaller().PcbDatPath = drop.substr(0, drop.size() >= 9 ? drop.size() - 9 : 0) + "PCBOARD.DAT";
      } else {
        TheCaller().PcbDatPath = drop.substr(0, drop.size() >= 3 ? drop.size() - 3 : 0) + "DAT";
      }
    }
    std::vector<std::string> lines = ReadTextLines(TheCaller().PcbDatPath);
    if (lines.size() < kUsersFileLine) RaiseFailure(Error::kInputPastEnd);
    TheCaller().UsersFilePath = TrimBlanks(lines[kUsersFileLine - 1]);
  });
}

DropFileRead ReadPcboardSysFiles() {
  TheCaller().DropFileType = DropFileKind::kPcboardSys;
  DropFileRead step = FindDropFile(TheCaller().DropFilePath, Location::kReadPcboardSys);
  if (!step.Read()) return step;
  bool call = true;
  step = ReadStep(Location::kReadPcboardSys,
                  [&] { call = TakePcboardSys(ReadWholePcboardSys(TheCaller().DropFilePath), kReadInPcboardCall); });
  if (!call) return {.outcome = DropFileRead::Outcome::kNoCall};
  if (step.Read()) step = ReadStep(Location::kReadPcbDat, ReadPcbDat);
  if (step.Read()) {
    step = ReadStep(Location::kReadPcboardSysUsers,
                    [&] { DecodeBytes(kUsersRecordLayout, ReadUsersRecord(), TheCaller(), kReadInPcboardCall); });
  }
  return step;
}

DropFileRead ReadUsersSysFiles() {
  TheCaller().DropFileType = DropFileKind::kUsersSys;
  bool whole = true;
  bool call = true;
  DropFileRead step = ReadStep(Location::kReadUsersSysPcboard, [&] {
    std::string path = PcboardSysBeside(TheCaller().DropFilePath);
    whole = FileLength(path) >= static_cast<int64_t>(kPcboardSysSize);
    if (whole) call = TakePcboardSys(ReadWholePcboardSys(path), kReadInUsersCall);
  });
  if (!whole) return {.outcome = DropFileRead::Outcome::kNoPcboardSys, .location = Location::kReadUsersSysPcboard};
  if (!call) return {.outcome = DropFileRead::Outcome::kNoCall};
  if (step.Read()) step = ReadStep(Location::kReadPcbDat, ReadPcbDat);
  if (step.Read()) {
    step = ReadStep(Location::kReadUsersSysUsers,
                    [&] { DecodeBytes(kUsersRecordLayout, ReadUsersRecord(), TheCaller(), kReadInUsersCall); });
  }
  if (!step.Read()) return step;
  step = ReadStep(Location::kReadUsersSys,
                  [&] { TakeUsersSys(ReadLeadingRecord(TheCaller().DropFilePath, kUsersSysSize, kUsersSysSize)); });
  // The version word asks for the longer record: read again, alias and all.
  if (step.Read() && TheCaller().UsersSysVersion >= kUsersSysExtendedVersion) step = ReadUsersSysExtended();
  return step;
}

}  // namespace klinkum
