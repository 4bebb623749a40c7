// Any bytes from the terminal, cut into reads anywhere: the decoder keeps
// little, never hangs, and gives only PC key forms.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "platform/key_decoder.h"

using namespace klinkum;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string pending;
  size_t at = 0;
  while (at < size) {
    size_t chunk = 1 + data[at] % 8;
    ++at;
    std::string bytes(reinterpret_cast<const char*>(data) + at, std::min(chunk, size - at));
    at += bytes.size();
    bool idle = chunk == 8;
    for (const auto& key : DecodeKeys(pending, bytes, idle)) {
      bool extended = key.size() == 2 && key[0] == '\0';
      bool single = key.size() == 1 && key[0] != '\0' && key[0] != '\n' && key[0] != 127;
      if (!extended && !single) std::abort();
    }
    if (pending.size() > 32) std::abort();
    if (idle && !pending.empty()) std::abort();
  }
  return 0;
}
