// Translation between the door's code page 437 and the caller's set.
#include "platform/charset.h"

#include <algorithm>

#include "platform/cp437.h"
#include "platform/text.h"

namespace klinkum {

namespace {

// From 128 up, sixteen to a row as the code page's chart has them.
constexpr char kLookAlikes[129] =
    "CueaaaaceeeiiiAA"
    "EaAooouuyOUcLYPf"
    "aiounNao?--?" "?!<>"
    "###|++++++|+++++"
    "++++-++++++++-++"
    "+++++++++++#####"
    "aBGpEsutOOOd8oen"
    "=+><()/~o..vn2# ";

bool IsContinuation(uint8_t byte) { return (byte & 0xC0) == 0x80; }

// Hyphens and underscores go first, so "en_US.UTF-8" and "de_DE.utf8" both come to hold "UTF8".
bool NamesUtf8(const std::string& locale) {
  std::string bare;
  for (char c : locale)
    if (c != '-' && c != '_') bare += c;
  return UpperAscii(bare).find("UTF8") != std::string::npos;
}

}  // namespace

const char* CharacterSetName(CharacterSet set) {
  switch (set) {
    case CharacterSet::kUtf8: return "UTF8";
    case CharacterSet::kAscii: return "ASCII";
    case CharacterSet::kCp437: break;
  }
  return "CP437";
}

std::optional<CharacterSet> CharacterSetNamed(const std::string& name) {
  const std::string upper = UpperAscii(name);
  if (upper == "CP437") return CharacterSet::kCp437;
  if (upper == "UTF8" || upper == "UTF-8") return CharacterSet::kUtf8;
  if (upper == "ASCII") return CharacterSet::kAscii;
  return std::nullopt;
}

CharacterSet LocaleCharacterSet(const std::string& lcAll, const std::string& lcCtype,
                                const std::string& lang) {
  // As the C library looks them up: the first one set wins.
  const std::string& locale = !lcAll.empty() ? lcAll : !lcCtype.empty() ? lcCtype : lang;
  // The chosen name decides alone: LC_ALL set to "C" gives code page 437 even when LANG names
  // UTF-8.
  return NamesUtf8(locale) ? CharacterSet::kUtf8 : CharacterSet::kCp437;
}

char AsciiLookAlike(uint8_t byte) {
  return byte < 128 ? static_cast<char>(byte) : kLookAlikes[byte - 128];
}

void AppendInSet(std::string& out, uint8_t byte, CharacterSet set) {
  if (byte < 128 || set == CharacterSet::kCp437) {
    out += static_cast<char>(byte);
    return;
  }
  if (set == CharacterSet::kAscii) {
    out += AsciiLookAlike(byte);
    return;
  }
  const char32_t code = Cp437Unicode[byte];
  // Two bytes hold a code below 0x800: 0x8E is U+00C4 and goes out as C3 84. Others take three, as
  // 0xDB, U+2588, becomes E2 96 88. No code page 437 character needs four.
  if (code < 0x800) {
    out += static_cast<char>(0xC0 | (code >> 6));
  } else {
    out += static_cast<char>(0xE0 | (code >> 12));
    out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
  }
  out += static_cast<char>(0x80 | (code & 0x3F));
}

std::string EncodeForCaller(const std::string& text, CharacterSet set) {
  if (set == CharacterSet::kCp437) return text;
  std::string out;
  out.reserve(text.size() + text.size() / 2);
  for (char c : text) AppendInSet(out, static_cast<uint8_t>(c), set);
  return out;
}

size_t Utf8Length(uint8_t lead) {
  if (lead < 0x80) return 1;
  // C0 and C1 could only begin overlong forms, and F5 upward lies beyond U+10FFFF, so these give 0
  // like the continuation bytes.
  if (lead >= 0xC2 && lead <= 0xDF) return 2;
  if (lead >= 0xE0 && lead <= 0xEF) return 3;
  if (lead >= 0xF0 && lead <= 0xF4) return 4;
  return 0;
}

size_t PutBackInFront(const std::string& bytes, CharacterSet set, Utf8Input& decoder,
                      unsigned char* buffer, size_t capacity, size_t next, size_t end) {
  std::string kept = bytes;
  if (set == CharacterSet::kUtf8) {
    auto* data = reinterpret_cast<unsigned char*>(kept.data());
    // Decoding runs on the decoder passed in, so a character cut at the end of bytes stays there,
    // waiting for its rest.
    kept.resize(DecodeCallerInput(decoder, data, kept.size()));
  }
  // The unread part joins kept before the buffer is written, because the copy below starts at
  // buffer[0] and may overlap it. It is appended as it stands, without decoding.
  kept.append(buffer + next, buffer + end);
  // The buffer holds what one read takes; more than that was never typed
  // in the moment a caller's terminal is asked something.
  kept.resize(std::min(kept.size(), capacity));
  std::copy(kept.begin(), kept.end(), buffer);
  return kept.size();
}

size_t DecodeCallerInput(Utf8Input& state, unsigned char* bytes, size_t length) {
  // Each byte read yields at most one written, so out never passes i and the decoding can run in
  // place.
  size_t out = 0;
  for (size_t i = 0; i < length; ++i) {
    const uint8_t byte = bytes[i];
    if (state.Missing > 0 && IsContinuation(byte)) {
      state.Code = (state.Code << 6) | (byte & 0x3F);
      if (--state.Missing == 0) {
        // A 0 here means that code page 437 lacks the character, and nothing is written.
        const uint8_t character = Cp437FromUnicode(state.Code);
        if (character != 0) bytes[out++] = character;
      }
      continue;
    }
    // A character cut short by another byte is lost; the byte counts.
    state.Missing = 0;
    const size_t size = Utf8Length(byte);
    if (size == 1) {
      bytes[out++] = byte;
    } else if (size > 1) {
      // The mask keeps the lead byte's payload: 1F, 0F or 07 for two, three or four bytes. C3
      // leaves 3, and a following 84 makes 3 * 64 + 4 = 196, U+00C4, written as 8E.
      state.Code = byte & (0x7F >> size);
      state.Missing = static_cast<int>(size - 1);
    }
  }
  return out;
}

}  // namespace klinkum
