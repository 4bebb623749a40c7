// The PCBoard readers: PCBOARD.SYS (type 1) and USERS.SYS (type 2, with the
// PCBOARD.SYS beside it), each with PCBOARD.DAT to find the users file and
// the caller's record in it. The fields are the tables' (pcboard_layouts.h).
//
// Each binary record is read whole and kept in the caller record, so that
// the writers can hand back every byte the door does not name.
#include <vector>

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
bool TakePcboardSys(CallerRecord& record, const RecordBytes& sys, uint8_t use) {
  CallerRecord taken = record;
  DecodeBytes(kPcboardSysLayout, sys, taken, use);
  if (taken.BaudRate.empty()) return false;
  record = std::move(taken);
  record.PcboardSysBytes = sys;
  return true;
}

void TakeUsersSys(CallerRecord& record, const RecordBytes& users) {
  DecodeBytes(kUsersSysLayout, users, record, kReadInUsersCall);
  record.UsersSysBytes = users;
}

DropFileRead ReadUsersSysExtended(CallerRecord& record) {
  return ReadStep(Location::kReadUsersSysExtended, [&] {
    RecordBytes users = ReadLeadingRecord(record.DropFilePath, kUsersSysExtendedSize, kUsersSysSize);
    if (users.size() < kUsersSysExtendedSize) {
      // The version asks for the alias, but the file ends before it: the
      // record is the short one, and the bytes past it are not data.
      users.resize(kUsersSysSize);
      TakeUsersSys(record, users);
      return;
    }
    TakeUsersSys(record, users);
    DecodeBytes(kUsersSysAliasLayout, users, record, kReadInUsersCall);
  });
}

}  // namespace

void ReadPcbDat(CallerRecord& record) {
  AtLocation(Location::kReadPcbDat, [&] {
    record.PcbDatPath = TrimBlanks(GetEnv("PCBDAT"));
    if (record.PcbDatPath.empty()) {
      std::string drop = TrimBlanks(record.DropFilePath);
      if (record.DropFileType == DropFileKind::kUsersSys) {
        record.PcbDatPath = drop.substr(0, drop.size() >= 9 ? drop.size() - 9 : 0) + "PCBOARD.DAT";
      } else {
        record.PcbDatPath = drop.substr(0, drop.size() >= 3 ? drop.size() - 3 : 0) + "DAT";
      }
    }
    std::vector<std::string> lines = ReadTextLines(record.PcbDatPath);
    if (lines.size() < kUsersFileLine) RaiseFailure(Error::kInputPastEnd);
    record.UsersFilePath = TrimBlanks(lines[kUsersFileLine - 1]);
  });
}

// PCBOARD.DAT or the users file it names, missing: the log names the file
// and where it was looked for.
void NameMissingFile(DropFileRead& step, const CallerRecord& record, bool pcbDat) {
  const bool missing = step.error == Error::kFileNotFound || step.error == Error::kPathNotFound;
  if (step.Read() || !missing || !step.cause.empty()) return;
  if (pcbDat) {
    step.cause = "PCBOARD.DAT not found at " + record.PcbDatPath +
                 (TrimBlanks(GetEnv("PCBDAT")).empty() ? " (beside the drop file; PCBDAT is not set)"
                                                        : " (named by PCBDAT)");
  } else {
    step.cause = "the users file not found at " + record.UsersFilePath + " (line 29 of " +
                 record.PcbDatPath + ")";
  }
}

DropFileRead ReadPcboardSysFiles(const CallerRecord& seed) {
  return ReadInto(seed, [](CallerRecord& record) {
    record.DropFileType = DropFileKind::kPcboardSys;
    DropFileRead step = FindDropFile(record.DropFilePath, Location::kReadPcboardSys);
    if (!step.Read()) return step;
    bool call = true;
    step = ReadStep(Location::kReadPcboardSys, [&] {
      call = TakePcboardSys(record, ReadWholePcboardSys(record.DropFilePath), kReadInPcboardCall);
    });
    if (!call) return DropFileRead{.outcome = DropFileRead::Outcome::kNoCall};
    if (step.Read()) {
      step = ReadStep(Location::kReadPcbDat, [&] { ReadPcbDat(record); });
      NameMissingFile(step, record, true);
    }
    if (step.Read()) {
      step = ReadStep(Location::kReadPcboardSysUsers,
                      [&] { DecodeBytes(kUsersRecordLayout, ReadUsersRecord(record), record, kReadInPcboardCall); });
      NameMissingFile(step, record, false);
    }
    return step;
  });
}

DropFileRead ReadUsersSysFiles(const CallerRecord& seed) {
  return ReadInto(seed, [](CallerRecord& record) {
    record.DropFileType = DropFileKind::kUsersSys;
    bool whole = true;
    bool call = true;
    DropFileRead step = ReadStep(Location::kReadUsersSysPcboard, [&] {
      std::string path = PcboardSysBeside(record.DropFilePath);
      whole = FileLength(path) >= static_cast<int64_t>(kPcboardSysSize);
      if (whole) call = TakePcboardSys(record, ReadWholePcboardSys(path), kReadInUsersCall);
    });
    if (!whole)
      return DropFileRead{.outcome = DropFileRead::Outcome::kNoPcboardSys, .location = Location::kReadUsersSysPcboard};
    if (!call) return DropFileRead{.outcome = DropFileRead::Outcome::kNoCall};
    if (step.Read()) {
      step = ReadStep(Location::kReadPcbDat, [&] { ReadPcbDat(record); });
      NameMissingFile(step, record, true);
    }
    if (step.Read()) {
      step = ReadStep(Location::kReadUsersSysUsers,
                      [&] { DecodeBytes(kUsersRecordLayout, ReadUsersRecord(record), record, kReadInUsersCall); });
      NameMissingFile(step, record, false);
    }
    if (!step.Read()) return step;
    step = ReadStep(Location::kReadUsersSys, [&] {
      TakeUsersSys(record, ReadLeadingRecord(record.DropFilePath, kUsersSysSize, kUsersSysSize));
    });
    // The version word asks for the longer record: read again, alias and all.
    if (step.Read() && record.UsersSysVersion >= kUsersSysExtendedVersion) step = ReadUsersSysExtended(record);
    return step;
  });
}

}  // namespace klinkum
