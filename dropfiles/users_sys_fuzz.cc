// Any USERS.SYS: read, then handed back, beside sound PCBoard files.
#include "dropfiles/caller_global.h"
#include "dropfiles/pcboard_fuzzing.h"
#include "dropfiles/readers.h"
#include "dropfiles/writers.h"
#include "platform/errors.h"

using namespace klinkum;

// Each input gets a fresh door and its own set of files, so a result depends on that input alone.
// Failures other than RunTimeFailure are not caught and end the run.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  StartFreshDoor();
  // Built with a length, so zero bytes in the input do not cut it short.
  std::string input(reinterpret_cast<const char*>(data), size);
  PutFile(FuzzPath("USERS.SYS"), input);
  PutFile(FuzzPath("PCBOARD.SYS"), SamplePcboardSys());
  PutFile(FuzzPath("PCBOARD.DAT"), SamplePcbDat(FuzzPath("USERS")));
  PutFile(FuzzPath("USERS"), SampleUsersFile());
  TheCaller().DropFilePath = FuzzPath("USERS.SYS");
  try {
    ReadUsersSys();
  } catch (const RunTimeFailure& failure) {
    RequireLocation(failure, {Location::kReadUsersSys, Location::kReadUsersSysExtended});
    return 0;
  }
  size_t record = TheCaller().UsersSysBytes.size();
  Require(record == 258 || record == 285, "a whole record");
  // The 285-byte layout needs both a version of 1500 or more and a file that long. A 300-byte file
  // of version 1400 must therefore give a 258-byte record.
  Require(record == 258 || (TheCaller().UsersSysVersion >= 1500 && size >= 285), "alias layout only when there");
  TheCaller().MinutesLeftNow = TheCaller().MinutesLeft;
  TheCaller().MinutesUsed = 15;
  try {
    WriteUsersSys();
  } catch (const RunTimeFailure& failure) {
    // Elapsed time that no longer fits its field.
    RequireLocation(failure, {Location::kWriteUsersSys, Location::kWriteUsersSysExtended});
    Require(failure.error == 6, "overflow only");
    return 0;
  }
  std::string after = FileBytes(FuzzPath("USERS.SYS"));
  // With a 258-byte record in a 300-byte file, the last 42 bytes must come back as they were.
  Require(after.size() == size && after.substr(record) == input.substr(record), "bytes past the record kept");
  Require(FileBytes(FuzzPath("PCBOARD.SYS")) == SamplePcboardSys(), "PCBOARD.SYS unchanged");
  return 0;
}
