// Any bytes from the caller, cut into reads anywhere, through all the door
// does with them: the telnet filter, the answer to the charset probe under
// /CHARSET:AUTO, the UTF-8 decoder, and two prompts with their key and
// escape handling. The call never fails on them, no answer holds more than
// came, and what the door sends stays in proportion to what it was sent.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <deque>
#include <string>
#include <vector>

#include "door/ask_input.h"
#include "door/caller_charset.h"
#include "door/door_globals.h"
#include "door/kit_reset.h"
#include "door/test_call.h"
#include "door/time_limits.h"
#include "dropfiles/caller_global.h"
#include "dropfiles/caller_record.h"
#include "platform/clock.h"
#include "platform/failure.h"
#include "platform/fake/fake_platform.h"
#include "platform/serial.h"
#include "platform/telnet.h"

using namespace klinkum;

namespace {

// The line's reads: the stream filtered as the socket delivers it, cut
// where the input says.
std::deque<std::string> Reads(const uint8_t* data, size_t size, uint8_t seed, bool telnet) {
  std::deque<std::string> reads;
  TelnetInput state;
  size_t at = 0;
  uint32_t cut = seed;
  while (at < size) {
    cut = cut * 1103515245u + 12345u;
    const size_t length = std::min<size_t>(size - at, 1 + (cut >> 16) % 24);
    std::string read(data + at, data + at + length);
    if (telnet) {
      std::string out(length + 1, '\0');
      auto* room = reinterpret_cast<uint8_t*>(out.data());
      out.resize(FilterTelnetInput(state, data + at, length, room));
      if (out.size() > length + 1) std::abort();
      read = out;
    }
    reads.push_back(read);
    at += length;
  }
  return reads;
}

void StartCall() {
  ResetKit();
  StartRemoteTestCall("Fuzz BBS");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  const bool telnet = (data[0] & 1) != 0;
  std::deque<std::string> reads = Reads(data + 1, size - 1, data[0], telnet);
  StartCall();
  Line.Telnet = telnet;
  // Each wait of the door brings the next read; past the last, the caller hangs up.
  Clock.OnWait = [&reads] {
    if (reads.empty()) {
      Line.Carrier = false;
      return;
    }
    Line.Incoming.insert(Line.Incoming.end(), reads.front().begin(), reads.front().end());
    reads.pop_front();
  };
  std::vector<std::string> answers;
  try {
    ChooseCallerCharset("AUTO");
    answers.push_back(AskInput("Your name? ", {.maxLength = 30, .timeout = 5}));
    answers.push_back(AskInput("Force? ", {.timeout = 5}));
    PressEnter();
  } catch (const ProgramEnded&) {
    // The caller hung up: the end a call takes.
  } catch (const RunTimeFailure&) {
    std::abort();  // no byte from the line may end the call with an error
  }
  Clock.OnWait = nullptr;
  for (const std::string& answer : answers)
    if (answer != "-1" && answer.size() > size) std::abort();
  // Prompts, echoes and the probe's erasing: a bounded amount for each byte.
  if (Line.Sent.size() > 4096 + 64 * size) std::abort();
  ResetFakePlatform();
  return 0;
}
