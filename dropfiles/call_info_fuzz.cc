// Arbitrary files as CALLINFO.BBS.
#include "dropfiles/readers.h"
#include "dropfiles/text_drop_file_fuzzing.h"
#include "dropfiles/writers.h"
#include "platform/errors.h"

using namespace klinkum;

// Gives the shared harness both the reader and the writer, each paired with the location its own
// failures should carry.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  return fuzzing::FuzzTextDropFile(data, size, "CALLINFO.BBS", ReadCallInfo, Location::kReadCallInfo, WriteCallInfo, Location::kWriteCallInfo);
}
