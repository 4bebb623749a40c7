#include "dropfiles/formats.h"

#include "dropfiles/readers.h"
#include "dropfiles/writers.h"
#include "platform/text.h"

namespace klinkum {

namespace {

template <const char* kEnd>
bool EndsIn(const std::string& path) { return EndsWith(path, kEnd); }

// DORINFO1.DEF .. DORINFO9.DEF and the like: the name anywhere in the last 12.
bool DorInfoName(const std::string& path) {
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

}  // namespace

const std::vector<DropFileFormat>& DropFileFormats() {
  static const std::vector<DropFileFormat> kFormats = {
      {"PCBOARD.SYS", DropFileKind::kPcboardSys, EndsIn<kPcboardSys>, [](const Config&) { ReadPcboardSys(); },
       WritePcboardSys, nullptr},
      {"USERS.SYS", DropFileKind::kUsersSys, EndsIn<kUsersSys>, [](const Config&) { ReadUsersSys(); },
       WriteUsersSys, nullptr},
      {"DOOR.SYS", DropFileKind::kDoorSys, EndsIn<kDoorSys>, [](const Config&) { ReadDoorSys(); }, WriteDoorSys, nullptr},
      {"CALLINFO.BBS", DropFileKind::kCallInfo, EndsIn<kCallInfo>, [](const Config&) { ReadCallInfo(); },
       WriteCallInfo, ForgetCallInfoLines},
      {"DORINFOx.DEF", DropFileKind::kDorInfo, DorInfoName, [](const Config&) { ReadDorInfo(); }, WriteDorInfo, nullptr},
      {"SFDOORS.DAT", DropFileKind::kSfDoors, EndsIn<kSfDoors>, [](const Config&) { ReadSfDoors(); },
       WriteSfDoors, ForgetSfDoorsLines},
      {"USERINFO.DAT", DropFileKind::kUserInfo, EndsIn<kUserInfo>, [](const Config&) { ReadUserInfoCall(); },
       WriteUserInfo, ForgetUserInfoLines},
      {"GTUSER.BBS", DropFileKind::kGtUser, EndsIn<kGtUser>, ReadGtUserCall, nullptr, nullptr},
      {"TRIBBS.SYS", DropFileKind::kTriBbs, EndsIn<kTriBbs>, [](const Config&) { ReadTriBbs(); }, WriteTriBbs, ForgetTriBbsLines},
      // BBS software does not read DOOR32.SYS back.
      {"DOOR32.SYS", DropFileKind::kDoor32Sys, EndsIn<kDoor32Sys>, [](const Config&) { ReadDoor32Sys(); }, nullptr,
       nullptr},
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

bool WriteDropFile() {
  // 5 was never given out and has nothing to hand back.
  if (Caller.DropFileType == DropFileKind::kUnused) return true;
  const DropFileFormat* format = FormatOfType(Caller.DropFileType);
  if (format == nullptr) return false;
  if (format->write != nullptr) format->write();
  return true;
}

}  // namespace klinkum
