/*
 * Picks the drop-file format of a call and moves the caller's data in and out through it.
 * FormatForPath finds a row of one static table by path, and WriteDropFile later finds it again by
 * the type in the live record. Between the two the readers return a record of their own, and Taken
 * copies it over TheCaller(), which the writers then use. The remaining functions are thin forms
 * that run one reader or writer directly on that live record.
 */
#include "dropfiles/caller_global.h"
#include "dropfiles/formats.h"

#include "dropfiles/line_formats.h"
#include "dropfiles/readers.h"
#include "dropfiles/writers.h"
#include "platform/text.h"

namespace klinkum {

namespace {

// The ending is a template argument so that each rule is a plain function pointer for the table.
// That needs the named arrays below, because a string literal cannot be a template argument.
template <const char* kEnd>
bool EndsIn(const std::string& path) { return EndsWith(path, kEnd); }

// DORINFO1.DEF .. DORINFO9.DEF and the like: the name anywhere in the last 12.
bool DorInfoName(const std::string& path) {
  // DORINFO1.DEF is exactly 12 characters, so a directory in front of it is cut off. DORINFO12.DEF
  // has 13 and leaves ORINFO12.DEF, which does not match.
  const std::string last12 = path.size() > 12 ? path.substr(path.size() - 12) : path;
  return last12.find("DORINFO") != std::string::npos;
}

constexpr char kPcboardSys[] = "PCBOARD.SYS";
constexpr char kUsersSys[] = "USERS.SYS";
constexpr char kDoorSys[] = "DOOR.SYS";
constexpr char kCallInfo[] = "CALLINFO.BBS";
constexpr char kSfDoors[] = "SFDOORS.DAT";
constexpr char kUserInfo[] = "USERINFO.DAT";
constexpr char kGtUser[] = "GTUSER.BBS";
constexpr char kTriBbs[] = "TRIBBS.SYS";
constexpr char kDoor32Sys[] = "DOOR32.SYS";

using Config = std::vector<std::string>;

// A text format is read and written by its table.
template <const LineFormat& kFormat>
DropFileRead ReadLines(const CallerRecord& seed, const Config&) { return ReadLineFormat(kFormat, seed); }

// Gives a reader that needs no configuration lines the signature the table asks for.
template <DropFileRead (*kRead)(const CallerRecord&)>
DropFileRead WithoutConfig(const CallerRecord& seed, const Config&) { return kRead(seed); }
template <const LineFormat& kFormat>
void WriteLines() { WriteLineFormat(kFormat); }

}  // namespace

const std::vector<DropFileFormat>& DropFileFormats() {
  // Built on the first call and kept for the whole run, so the row pointers handed out by the two
  // lookups below stay valid.
  static const std::vector<DropFileFormat> kFormats = {
      {"PCBOARD.SYS", DropFileKind::kPcboardSys, EndsIn<kPcboardSys>, WithoutConfig<ReadPcboardSysFiles>,
       WritePcboardSys, nullptr},
      {"USERS.SYS", DropFileKind::kUsersSys, EndsIn<kUsersSys>, WithoutConfig<ReadUsersSysFiles>,
       WriteUsersSys, nullptr},
      {"DOOR.SYS", DropFileKind::kDoorSys, EndsIn<kDoorSys>, ReadLines<kDoorSysFormat>, WriteLines<kDoorSysFormat>,
       &kDoorSysFormat},
      {"CALLINFO.BBS", DropFileKind::kCallInfo, EndsIn<kCallInfo>, ReadLines<kCallInfoFormat>,
       WriteLines<kCallInfoFormat>, &kCallInfoFormat},
      {"DORINFOx.DEF", DropFileKind::kDorInfo, DorInfoName, ReadLines<kDorInfoFormat>, WriteLines<kDorInfoFormat>,
       &kDorInfoFormat},
      {"SFDOORS.DAT", DropFileKind::kSfDoors, EndsIn<kSfDoors>, ReadLines<kSfDoorsFormat>, WriteLines<kSfDoorsFormat>,
       &kSfDoorsFormat},
      // The DOOR.SYS beside it is read first.
      {"USERINFO.DAT", DropFileKind::kUserInfo, EndsIn<kUserInfo>, WithoutConfig<ReadUserInfoFiles>,
       WriteLines<kUserInfoFormat>, &kUserInfoFormat},
      {"GTUSER.BBS", DropFileKind::kGtUser, EndsIn<kGtUser>, ReadGtUserFile, nullptr, nullptr},
      {"TRIBBS.SYS", DropFileKind::kTriBbs, EndsIn<kTriBbs>, ReadLines<kTriBbsFormat>, WriteLines<kTriBbsFormat>,
       &kTriBbsFormat},
      // BBS software does not read DOOR32.SYS back.
      {"DOOR32.SYS", DropFileKind::kDoor32Sys, EndsIn<kDoor32Sys>, ReadLines<kDoor32SysFormat>, nullptr,
       &kDoor32SysFormat},
  };
  return kFormats;
}

const DropFileFormat* FormatForPath(const std::string& path) {
  for (const DropFileFormat& format : DropFileFormats())
    if (format.matches(path)) return &format;
  return nullptr;
}

const DropFileFormat* FormatOfType(DropFileKind type) {
  for (const DropFileFormat& format : DropFileFormats())
    if (format.type == type) return &format;
  return nullptr;
}

// True means the type is known, not that a file was written: GTUSER.BBS and DOOR32.SYS have a null
// writer and still give true. kUnused has no row, so without its own test it would count as
// unknown.
bool WriteDropFile() {
  // 5 was never given out and has nothing to hand back.
  if (TheCaller().DropFileType == DropFileKind::kUnused) return true;
  const DropFileFormat* format = FormatOfType(TheCaller().DropFileType);
  if (format == nullptr) return false;
  if (format->write != nullptr) format->write();
  return true;
}

namespace {

// As start-up takes a read: the live record becomes the one the reader
// made, whatever the outcome.
DropFileRead Taken(DropFileRead read) {
  TheCaller() = read.record;
  return read;
}

// The mode is the one the reader reported.
void TakeRead(const DropFileRead& read) {
  // The live record is replaced before the outcome is looked at, so a refused read still leaves
  // what it filled. LocalMode is set only when nothing was thrown.
  RaiseUnlessRead(Taken(read));
  TheCaller().LocalMode = read.local;
}

}  // namespace

// The forms on the live record.
DropFileRead ReadLineFormat(const LineFormat& format) { return Taken(ReadLineFormat(format, TheCaller())); }
// The live record is also the seed, so fields the reader does not touch keep their values.
DropFileRead ReadPcboardSysFiles() { return Taken(ReadPcboardSysFiles(TheCaller())); }
DropFileRead ReadUsersSysFiles() { return Taken(ReadUsersSysFiles(TheCaller())); }
void ReadPcbDat() { ReadPcbDat(TheCaller()); }
int32_t UserInfoCounter(size_t line) { return UserInfoCounter(TheCaller(), line); }

// The throwing forms.
void ReadPcboardSys() { RaiseUnlessRead(ReadPcboardSysFiles()); }
void ReadUsersSys() { RaiseUnlessRead(ReadUsersSysFiles()); }
void ReadDoorSys() { TakeRead(ReadLineFormat(kDoorSysFormat, TheCaller())); }
void ReadCallInfo() { TakeRead(ReadLineFormat(kCallInfoFormat, TheCaller())); }
void ReadDorInfo() { TakeRead(ReadLineFormat(kDorInfoFormat, TheCaller())); }
void ReadSfDoors() { TakeRead(ReadLineFormat(kSfDoorsFormat, TheCaller())); }
// Uses the line table alone, unlike the row in DropFileFormats(), whose ReadUserInfoFiles reads
// the DOOR.SYS beside it first.
void ReadUserInfo() { TakeRead(ReadLineFormat(kUserInfoFormat, TheCaller())); }
void ReadGtUser() { TakeRead(ReadGtUserLine(TheCaller())); }
void ReadTriBbs() { TakeRead(ReadLineFormat(kTriBbsFormat, TheCaller())); }
void ReadDoor32Sys() { TakeRead(ReadLineFormat(kDoor32SysFormat, TheCaller())); }

void WriteDoorSys() { WriteLineFormat(kDoorSysFormat); }
void WriteCallInfo() { WriteLineFormat(kCallInfoFormat); }
void WriteDorInfo() { WriteLineFormat(kDorInfoFormat); }
void WriteSfDoors() { WriteLineFormat(kSfDoorsFormat); }
void WriteUserInfo() { WriteLineFormat(kUserInfoFormat); }
void WriteTriBbs() { WriteLineFormat(kTriBbsFormat); }

}  // namespace klinkum
