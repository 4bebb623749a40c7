// The caller's character set.
//
// The door's text is code page 437 throughout; only the caller's line
// translates, on the way out and on the way in. Bytes below 128 (text,
// control bytes, the escape sequences built from them) pass unchanged in
// every set, so a translated stream moves the cursor as the CP437 one
// does. UTF-8 sends each byte from 128 up as its Unicode character (the
// local renderer's table); ASCII sends a look-alike of one column. A UTF-8
// caller's input is decoded back: a character code page 437 has becomes
// its byte, any other is dropped. The decoder keeps a sequence split
// across reads.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

namespace klinkum {

enum class CharacterSet { kCp437, kUtf8, kAscii };

/// The set's name as the command line and the log give it: "CP437",
/// "UTF8", "ASCII".
const char* CharacterSetName(CharacterSet set);

/// "CP437", "UTF8" (or "UTF-8"), "ASCII" in any case; nothing otherwise.
std::optional<CharacterSet> CharacterSetNamed(const std::string& name);

/// The set of the sysop's locale: the first of LC_ALL, LC_CTYPE and LANG
/// that is set decides; UTF-8 when it names UTF-8, else code page 437.
CharacterSet LocaleCharacterSet(const std::string& lcAll, const std::string& lcCtype,
                                const std::string& lang);

/// The one-column ASCII look-alike of a CP437 byte (bytes below 128 are
/// themselves): box lines "-", "|", "+", blocks and shades "#", a letter
/// without its accent.
char AsciiLookAlike(uint8_t byte);

/// Appends one CP437 byte as a terminal in `set` shows it.
void AppendInSet(std::string& out, uint8_t byte, CharacterSet set);

/// CP437 text as the caller's terminal in `set` needs it.
std::string EncodeForCaller(const std::string& text, CharacterSet set);

/// The part of a UTF-8 character that has arrived so far.
struct Utf8Input {
  char32_t Code = 0;
  int Missing = 0;  // continuation bytes still to come
};

/// Decodes `length` bytes from a UTF-8 caller in place, into CP437 bytes
/// (never more than came in), and returns how many there are. Bytes below
/// 128 stay as they are; a character without a CP437 byte, or a byte that
/// is no part of a UTF-8 character, is dropped. A character cut at the end
/// stays in `state` for the next call.
size_t DecodeCallerInput(Utf8Input& state, unsigned char* bytes, size_t length);

/// Puts `bytes` taken from a caller's line in `set` back in front of the
/// unread part buffer[next, end), decoded as if they had just arrived; the
/// buffer then holds both from buffer[0], cut at `capacity`. Returns the
/// new end.
size_t PutBackInFront(const std::string& bytes, CharacterSet set, Utf8Input& decoder,
                      unsigned char* buffer, size_t capacity, size_t next, size_t end);

/// How long a UTF-8 character beginning with `lead` is (1 to 4); 0 for a
/// byte that begins none.
size_t Utf8Length(uint8_t lead);

}  // namespace klinkum
