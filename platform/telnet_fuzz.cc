// Any bytes from the caller's socket, cut into reads anywhere: the filter
// gives the same keys as for the whole stream, never more bytes than came.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "platform/telnet.h"

namespace {

std::string Keys(const std::string& stream, size_t cut) {
  TelnetInput state;
  const auto* bytes = reinterpret_cast<const uint8_t*>(stream.data());
  std::string out(stream.size() + 1, '\0');
  auto* room = reinterpret_cast<uint8_t*>(out.data());
  std::string keys(out.data(), FilterTelnetInput(state, bytes, cut, room));
  keys.append(out.data(), FilterTelnetInput(state, bytes + cut, stream.size() - cut, room));
  return keys;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const std::string stream(reinterpret_cast<const char*>(data) + 1, size - 1);
  const std::string whole = Keys(stream, 0);
  if (whole.size() > stream.size()) std::abort();
  if (Keys(stream, data[0] % (stream.size() + 1)) != whole) std::abort();
  // What the door sends comes back as sent (CR pairs aside: they fold).
  std::string plain;
  for (char c : stream)
    if (c != '\r') plain += c;
  if (Keys(TelnetOutput(plain), 0) != plain) std::abort();
  return 0;
}
