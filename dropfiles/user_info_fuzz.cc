// Arbitrary files as USERINFO.DAT.
#include "dropfiles/readers.h"
#include "dropfiles/text_drop_file_fuzzing.h"
#include "dropfiles/writers.h"

// 75 and 9923 are the read and write locations that UserInfoTest expects of these two functions.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  return fuzzing::FuzzTextDropFile(data, size, "USERINFO.DAT", ReadUserInfo, 75, WriteUserInfo, 9923);
}
