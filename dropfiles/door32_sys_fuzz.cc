// Arbitrary files as DOOR32.SYS (never written back).
#include "dropfiles/readers.h"
#include "dropfiles/text_drop_file_fuzzing.h"

using namespace klinkum;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  return fuzzing::FuzzTextDropFile(data, size, "DOOR32.SYS", ReadDoor32Sys, 130);
}
