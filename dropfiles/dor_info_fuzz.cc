// Arbitrary files as DORINFO1.DEF.
#include "dropfiles/readers.h"
#include "dropfiles/text_drop_file_fuzzing.h"
#include "dropfiles/writers.h"

// Feeds the bytes to ReadDorInfo and WriteDorInfo, whose failures carry locations 40 and 9920.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  return fuzzing::FuzzTextDropFile(data, size, "DORINFO1.DEF", ReadDorInfo, 40, WriteDorInfo, 9920);
}
