// Any PCBOARD.DAT: the users file is its line 29, or the lookup fails under
// its own location number. The users file itself is not opened here (the
// line may name any path at all).
#include "dropfiles/caller_global.h"
#include "dropfiles/pcboard_fuzzing.h"
#include "dropfiles/readers.h"
#include "dropfiles/text_fields.h"
#include "platform/errors.h"
#include "platform/files.h"

using namespace klinkum;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  StartFreshDoor();
  std::string input(reinterpret_cast<const char*>(data), size);
  PutFile(FuzzPath("PCBOARD.DAT"), input);
  TheCaller().DropFileType = size % 2 == 0 ? DropFileKind::kPcboardSys : DropFileKind::kUsersSys;
  TheCaller().DropFilePath = FuzzPath(TheCaller().DropFileType == DropFileKind::kPcboardSys ? "PCBOARD.SYS" : "USERS.SYS");
  try {
    ReadPcbDat();
  } catch (const RunTimeFailure& failure) {
    RequireLocation(failure, {Location::kReadPcbDat});
    return 0;
  }
  std::vector<std::string> lines = ReadTextLines(FuzzPath("PCBOARD.DAT"));
  Require(lines.size() >= 29 && TheCaller().UsersFilePath == TrimBlanks(lines[28]), "line 29");
  Require(TheCaller().PcbDatPath == FuzzPath("PCBOARD.DAT"), "beside the drop file");
  return 0;
}
