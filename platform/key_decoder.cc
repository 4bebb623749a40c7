#include "platform/key_decoder.h"

#include <algorithm>
#include <cstdint>

#include "platform/charset.h"
#include "platform/cp437.h"

namespace {

// Scan codes of the extended keys.
constexpr char kF1 = 0x3B;
constexpr char kHome = 0x47;
constexpr char kUp = 0x48;
constexpr char kLeft = 0x4B;
constexpr char kRight = 0x4D;
constexpr char kDown = 0x50;
constexpr char kAltX = 0x2D;
constexpr char kAltN = 0x31;

// Longest sequence kept; longer ones are still swallowed up to their end.
constexpr size_t kLongestKept = 24;

std::string Extended(char scan) { return std::string(1, '\0') + scan; }

enum class Step { NeedMore, Done };

struct Decoded {
  Step step = Step::Done;
  size_t used = 0;          // bytes of pending taken
  std::string key;          // empty: nothing to deliver
};

Decoded NeedMore() { return {Step::NeedMore, 0, {}}; }
Decoded Drop(size_t used) { return {Step::Done, used, {}}; }

std::string AltKey(uint8_t letter) {
  if (letter == 'x' || letter == 'X') return Extended(kAltX);
  if (letter == 'n' || letter == 'N') return Extended(kAltN);
  return "";
}

// xterm, vt220, rxvt and the Linux console; "number~" forms.
std::string TildeKey(int number) {
  switch (number) {
    case 1:
    case 7:
      return Extended(kHome);
    case 11: case 12: case 13: case 14: case 15:
      return Extended(static_cast<char>(kF1 + number - 11));
    case 17: case 18: case 19: case 20: case 21:
      return Extended(static_cast<char>(kF1 + 5 + number - 17));
    default:
      return "";
  }
}

std::string LetterKey(char final) {
  switch (final) {
    case 'A': return Extended(kUp);
    case 'B': return Extended(kDown);
    case 'C': return Extended(kRight);
    case 'D': return Extended(kLeft);
    case 'H': return Extended(kHome);
    case 'P': case 'Q': case 'R': case 'S':
      return Extended(static_cast<char>(kF1 + final - 'P'));
    default:
      return "";
  }
}

// ESC O final (application cursor keys, xterm F1..F4, rxvt control arrows,
// the application keypad). Digits before the final are modifiers.
std::string Ss3Key(char final) {
  if (final >= 'a' && final <= 'd') return LetterKey(static_cast<char>(final - 'a' + 'A'));
  if (final == 'M') return "\r";
  if (final >= 'j' && final <= 'y') return std::string(1, "*+,-./0123456789"[final - 'j']);
  return LetterKey(final);
}

std::string CsiKey(const std::string& params, char final) {
  int first = 0;
  for (char c : params) {
    if (c < '0' || c > '9') break;
    first = std::min(first * 10 + (c - '0'), 1000);
  }
  // rxvt puts ^ $ @ where xterm puts ~ with a modifier.
  if (final == '~' || final == '^' || final == '$' || final == '@') return TildeKey(first);
  return LetterKey(final);
}

bool IsContinuation(uint8_t b) { return (b & 0xC0) == 0x80; }

// A byte with the high bit that is not (the start of) a UTF-8 character:
// Alt by the meta bit.
Decoded MetaByte(uint8_t b) { return {Step::Done, 1, AltKey(b & 0x7F)}; }

Decoded DecodeHighByte(const std::string& p, bool idle) {
  uint8_t lead = static_cast<uint8_t>(p[0]);
  size_t length = Utf8Length(lead);
  if (length == 0) return MetaByte(lead);
  for (size_t i = 1; i < length; ++i) {
    if (i >= p.size()) return idle ? MetaByte(lead) : NeedMore();
    if (!IsContinuation(static_cast<uint8_t>(p[i]))) return MetaByte(lead);
  }
  char32_t code = lead & (0x7F >> length);
  for (size_t i = 1; i < length; ++i) code = (code << 6) | (static_cast<uint8_t>(p[i]) & 0x3F);
  // A terminal that gives Meta as the eighth bit sends the result as UTF-8
  // in a UTF-8 locale: Alt-X comes as U+00F8 and Alt-N as U+00EE. Typed
  // for themselves those letters would be no text to the door anyway.
  if (code >= 0x80 && code <= 0xFF) {
    std::string alt = AltKey(static_cast<uint8_t>(code & 0x7F));
    if (!alt.empty()) return {Step::Done, length, alt};
  }
  uint8_t character = Cp437FromUnicode(code);
  return {Step::Done, length, character ? std::string(1, static_cast<char>(character)) : ""};
}

// p starts with ESC.
Decoded DecodeEscape(const std::string& p, bool idle) {
  if (p.size() == 1) return idle ? Decoded{Step::Done, 1, "\x1B"} : NeedMore();
  uint8_t second = static_cast<uint8_t>(p[1]);
  if (second == '[' || second == 'O') {
    size_t i = 2;
    // The Linux console's F1..F5: ESC [ [ A..E.
    if (second == '[' && i < p.size() && p[i] == '[') {
      if (p.size() < 4) return idle ? Drop(p.size()) : NeedMore();
      char final = p[3];
      std::string key = final >= 'A' && final <= 'E' ? Extended(static_cast<char>(kF1 + final - 'A')) : "";
      return {Step::Done, 4, key};
    }
    while (i < p.size() && static_cast<uint8_t>(p[i]) >= 0x20 && static_cast<uint8_t>(p[i]) <= 0x3F) ++i;
    if (i == p.size()) return idle ? Drop(p.size()) : NeedMore();
    uint8_t final = static_cast<uint8_t>(p[i]);
    if (final < 0x40 || final > 0x7E) return Drop(i);  // broken: drop what came before
    std::string params = p.substr(2, i - 2);
    std::string key = second == '[' ? CsiKey(params, static_cast<char>(final))
                                    : Ss3Key(static_cast<char>(final));
    return {Step::Done, i + 1, key};
  }
  if (second == 27 || second < 32) return {Step::Done, 1, "\x1B"};  // Esc, then that key
  if (second >= 128) return {Step::Done, 1, "\x1B"};
  return {Step::Done, 2, AltKey(second)};
}

Decoded DecodeOne(const std::string& p, bool idle) {
  uint8_t b = static_cast<uint8_t>(p[0]);
  if (b == 27) return DecodeEscape(p, idle);
  if (b >= 128) return DecodeHighByte(p, idle);
  if (b == 13 || b == 10) return {Step::Done, 1, "\r"};
  if (b == 127 || b == 8) return {Step::Done, 1, "\b"};
  if (b == 0) return {Step::Done, 1, ""};  // would read as an extended key
  return {Step::Done, 1, std::string(1, static_cast<char>(b))};
}

// An unfinished sequence too long to keep: its parameters are garbage
// anyway, so keep only its start and go on swallowing up to its end.
void Trim(std::string& pending) {
  if (pending.size() > kLongestKept && pending[0] == 27) pending = pending.substr(0, 2) + ":";
}

}  // namespace

std::vector<std::string> DecodeKeys(std::string& pending, const std::string& bytes, bool idle) {
  std::vector<std::string> keys;
  pending += bytes;
  while (!pending.empty()) {
    Decoded d = DecodeOne(pending, idle);
    if (d.step == Step::NeedMore) {
      Trim(pending);
      break;
    }
    pending.erase(0, d.used);
    if (!d.key.empty()) keys.push_back(d.key);
  }
  return keys;
}
