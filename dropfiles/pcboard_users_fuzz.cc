// Any users file, with the caller's record number from the first byte.
#include "dropfiles/caller_global.h"
#include "dropfiles/pcboard_fuzzing.h"
#include "dropfiles/readers.h"
#include "dropfiles/writers.h"
#include "platform/errors.h"

using namespace klinkum;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  StartFreshDoor();
  std::string input(reinterpret_cast<const char*>(data), size);
  // Gives 0 to 4, so that numbers below the first record and past the end of a short file come up;
  // empty input gives 1. The same byte is also the first byte of the users file.
  int16_t record = static_cast<int16_t>(size > 0 ? data[0] % 5 : 1);
  PutFile(FuzzPath("USERS"), input);
  PutFile(FuzzPath("PCBOARD.SYS"), SamplePcboardSys(record));
  PutFile(FuzzPath("PCBOARD.DAT"), SamplePcbDat(FuzzPath("USERS")));
  TheCaller().DropFilePath = FuzzPath("PCBOARD.SYS");
  try {
    ReadPcboardSys();
  } catch (const RunTimeFailure& failure) {
    RequireLocation(failure, {Location::kReadPcboardSysUsers});
    Require(failure.error == Error::kBadRecordNumber, "bad record number");
    return 0;
  }
  // Record 3 starts at 800 and needs a file of at least 1200 bytes. Record 0 gives -400, which the
  // next check rejects before the offset is used.
  int64_t offset = (record - 1) * 400;
  Require(record >= 1 && offset + 400 <= static_cast<int64_t>(size), "a whole record");
  TheCaller().MinutesLeftNow = TheCaller().MinutesLeft;
  // No failure is caught here: a record that could be read must also be writable.
  WritePcboardSys();
  std::string after = FileBytes(FuzzPath("USERS"));
  Require(after.size() == size, "users file keeps its length");
  Require(after.substr(0, offset) == input.substr(0, offset) && after.substr(offset + 400) == input.substr(offset + 400),
          "other records unchanged");
  Require(after.substr(offset, 400) == input.substr(offset, 400), "an unchanged call changes no byte");
  return 0;
}
