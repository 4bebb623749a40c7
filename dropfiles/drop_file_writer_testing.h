// The fixture of the drop-file writers' tests: each text format with its
// sample, reader and the location number of its writer. Test code only.
#pragma once

#include <cstdint>
#include <filesystem>
#include <iterator>
#include <string>

#include "dropfiles/caller_global.h"
#include "dropfiles/readers.h"
#include "dropfiles/text_drop_file_testing.h"

namespace klinkum {

// The text formats as the end of the call finds them: read from the sample,
// nothing changed during the call.
struct TextFormat {
  const char* file;
  const char* sample;
  void (*reader)();
  int16_t writeLocation;
};

inline const TextFormat kTextFormats[] = {
    {"DOOR.SYS", "door_sys_full.txt", ReadDoorSys, 9919},
    {"CALLINFO.BBS", "call_info_full.txt", ReadCallInfo, 9917},
    {"DORINFO1.DEF", "dor_info_full.txt", ReadDorInfo, 9920},
    {"SFDOORS.DAT", "sf_doors_full.txt", ReadSfDoors, 9922},
    {"USERINFO.DAT", "user_info_full.txt", ReadUserInfo, 9923},
    {"TRIBBS.SYS", "tri_bbs_full.txt", ReadTriBbs, 9950},
};

class WriteDropFileTest : public TextDropFileTest {
 protected:
  /// An empty directory "node" holding only `name` with `bytes`, read by the
  /// format's reader through `path`.
  void ReadInFreshNode(const TextFormat& format, const std::string& name, const std::string& bytes,
                       const std::string& path) {
    ResetCallerRecord();
    std::filesystem::remove_all(Dir / "node");
    std::filesystem::create_directory(Dir / "node");
    PutBytes(name, bytes);
    TheCaller().DropFilePath = At(path);
    format.reader();
  }
  long NodeEntries() const { return std::distance(std::filesystem::directory_iterator(Dir / "node"), {}); }
};

}  // namespace klinkum
