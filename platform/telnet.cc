#include "platform/telnet.h"

#include <algorithm>

namespace klinkum {

namespace {

constexpr uint8_t kIac = 255;
constexpr uint8_t kSubBegin = 250;
constexpr uint8_t kSubEnd = 240;
constexpr uint8_t kWill = 251;  // WILL, WONT, DO, DONT carry one option byte
constexpr uint8_t kDont = 254;
// The lowest command byte (EOF of the line-mode option); a byte below it
// after an IAC means the peer sent a lone 255 as data.
constexpr uint8_t kLowestCommand = 236;

void TakeDataByte(TelnetInput& state, uint8_t* bytes, size_t& kept, uint8_t b) {
  if (b == kIac) {
    state.stage = TelnetInput::Stage::kCommand;
  } else if (state.afterCr && (b == 0 || b == '\n')) {
    state.afterCr = false;
  } else {
    state.afterCr = b == '\r';
    bytes[kept++] = b;
  }
}

}  // namespace

size_t FilterTelnetInput(TelnetInput& state, const uint8_t* in, size_t length, uint8_t* bytes) {
  using Stage = TelnetInput::Stage;
  size_t kept = 0;
  for (size_t i = 0; i < length; ++i) {
    const uint8_t b = in[i];
    switch (state.stage) {
      case Stage::kData:
        TakeDataByte(state, bytes, kept, b);
        break;
      case Stage::kCommand:
        if (b == kIac) {
          state.afterCr = false;
          bytes[kept++] = b;
          state.stage = Stage::kData;
        } else if (b < kLowestCommand) {
          // Never a command: both bytes are the caller's.
          state.afterCr = false;
          bytes[kept++] = kIac;
          state.stage = Stage::kData;
          TakeDataByte(state, bytes, kept, b);
        } else if (b == kSubBegin) {
          state.stage = Stage::kSub;
        } else if (b >= kWill && b <= kDont) {
          state.stage = Stage::kOption;
        } else {
          state.stage = Stage::kData;
        }
        break;
      case Stage::kOption:
        state.stage = Stage::kData;
        break;
      case Stage::kSub:
        if (b == kIac) state.stage = Stage::kSubCommand;
        break;
      case Stage::kSubCommand:
        // IAC IAC inside is a data byte of the subnegotiation; only SE ends it.
        state.stage = b == kSubEnd ? Stage::kData : Stage::kSub;
        break;
    }
  }
  return kept;
}

std::string TelnetOutput(const std::string& bytes) {
  std::string out;
  out.reserve(bytes.size());
  for (char c : bytes) {
    out += c;
    if (static_cast<uint8_t>(c) == kIac) out += c;
  }
  return out;
}

std::string LineBytes(const std::string& text, CharacterSet set, bool telnet) {
  // Text without a byte from 128 up is the same in every set.
  const bool same = set == CharacterSet::kCp437 ||
                    std::none_of(text.begin(), text.end(), [](char c) { return (c & 0x80) != 0; });
  const std::string shown = same ? text : EncodeForCaller(text, set);
  return telnet ? TelnetOutput(shown) : shown;
}

}  // namespace klinkum
