// Any PCBOARD.SYS: read, then handed back, beside sound PCBOARD.DAT and users file.
#include "dropfiles/caller_global.h"
#include "dropfiles/pcboard_fuzzing.h"
#include "dropfiles/readers.h"
#include "dropfiles/text_fields.h"
#include "dropfiles/writers.h"
#include "platform/errors.h"

using namespace klinkum;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  StartFreshDoor();
  std::string input(reinterpret_cast<const char*>(data), size);
  PutFile(FuzzPath("PCBOARD.SYS"), input);
  PutFile(FuzzPath("PCBOARD.DAT"), SamplePcbDat(FuzzPath("USERS")));
  PutFile(FuzzPath("USERS"), SampleUsersFile());
  TheCaller().DropFilePath = FuzzPath("PCBOARD.SYS");
  try {
    ReadPcboardSys();
  } catch (const RunTimeFailure& failure) {
    RequireLocation(failure, {Location::kReadPcboardSys, Location::kReadPcboardSysUsers});
    return 0;
  } catch (const ProgramEnded&) {
    // The read may end the program only when bytes 18 to 22 are blank; the sample record has 14400
    // there.
    Require(TrimBlanks(input.substr(18, 5)).empty(), "ended with a connect rate");
    return 0;
  }
  Require(size >= 128 && TheCaller().PcboardSysBytes.size() == size, "record kept whole");
  // The users file holds three records, so a read that succeeds must have settled on record 1, 2
  // or 3.
  Require(TheCaller().UserRecord >= 1 && TheCaller().UserRecord <= 3, "record of the users file");
  TheCaller().MinutesLeftNow = TheCaller().MinutesLeft;
  try {
    WritePcboardSys();
  } catch (const RunTimeFailure& failure) {
    // UpdateUsersRecord runs first and outside the located step, so a failure in it would not
    // carry this location.
    RequireLocation(failure, {Location::kWritePcboardSys});
    return 0;
  }
  std::string after = FileBytes(FuzzPath("PCBOARD.SYS"));
  // Only the first 128 bytes are written back, in place, so the file can neither grow nor shrink.
  Require(after.size() == size && after.substr(128) == input.substr(128), "tail kept");
  Require(FileBytes(FuzzPath("USERS")) == SampleUsersFile(), "users file unchanged");
  return 0;
}
