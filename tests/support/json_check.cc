/*
 * Parses JSON by recursive descent: Value() looks at the next character, reads that kind of value,
 * and calls itself for array items and object members. One cursor and one error string are shared
 * by the calls. The first error is kept, and since the loops run while the error is empty, it also
 * unwinds the nested calls. What comes back after an error is a partial value.
 */
#include "tests/support/json_check.h"

#include <cstdint>
#include <cctype>
#include <cstdlib>
#include <cstring>

#include "tests/support/cp437_glyphs.h"

namespace {

// Holds references to the text and the caller's error string, so both must outlive it. The error
// must be empty at the start, or the loops would not run.
class Reader {
 public:
  Reader(const std::string& text, std::string& error) : text_(text), error_(error) {}

  // Blanks may follow the value but nothing else: "1 2" fails at byte 2.
  JsonValue Document() {
    JsonValue value = Value();
    Blanks();
    if (error_.empty() && at_ != text_.size()) Fail("text after the value");
    return value;
  }

 private:
  void Fail(const std::string& why) {
    if (error_.empty()) error_ = why + " at byte " + std::to_string(at_);
  }

  void Blanks() {
    while (at_ < text_.size() &&
           (text_[at_] == ' ' || text_[at_] == '\n' || text_[at_] == '\r' || text_[at_] == '\t'))
      at_++;
  }

  // Moves the cursor on a match only, so several words can be tried in turn. A text that ends too
  // early simply does not match.
  bool Take(const char* word) {
    size_t length = std::char_traits<char>::length(word);
    if (text_.compare(at_, length, word) != 0) return false;
    at_ += length;
    return true;
  }

  // Skips leading blanks and leaves the cursor just after the value. The kind stays kNull for
  // "null" and when no value starts here.
  JsonValue Value() {
    JsonValue value;
    Blanks();
    if (at_ >= text_.size()) {
      Fail("no value");
      return value;
    }
    char c = text_[at_];
    if (c == '{') {
      value.kind = JsonValue::Kind::kObject;
      at_++;
      Blanks();
      if (Take("}")) return value;
      // The empty object is handled before the loop, because here a member must follow: in
      // `{"a":1,}` the "}" after the comma is an error.
      while (error_.empty()) {
        Blanks();
        if (at_ >= text_.size() || text_[at_] != '"') {
          Fail("member name expected");
          break;
        }
        std::string name = String();
        Blanks();
        if (!Take(":")) Fail("\":\" expected");
        // Without this check the second value would silently replace the first in the map.
        if (value.members.count(name) != 0) Fail("member \"" + name + "\" twice");
        value.members[name] = Value();
        Blanks();
        if (Take("}")) break;
        if (!Take(",")) Fail("\",\" or \"}\" expected");
      }
    } else if (c == '[') {
      value.kind = JsonValue::Kind::kArray;
      at_++;
      Blanks();
      if (Take("]")) return value;
      // As with objects, a comma needs a value after it, so "[1,]" fails with "no value".
      while (error_.empty()) {
        value.items.push_back(Value());
        Blanks();
        if (Take("]")) break;
        if (!Take(",")) Fail("\",\" or \"]\" expected");
      }
    } else if (c == '"') {
      value.kind = JsonValue::Kind::kString;
      value.string = String();
    } else if (Take("true") || Take("false")) {
      value.kind = JsonValue::Kind::kBool;
      // The cursor is already past the word, and both words end in "e"; the letter before it is
      // "u" in "true" and "s" in "false".
      value.boolean = text_[at_ - 1] == 'e' && text_[at_ - 2] == 'u';
    } else if (Take("null")) {
    } else if (c == '-' || (c >= '0' && c <= '9')) {
      value.kind = JsonValue::Kind::kNumber;
      size_t start = at_;
      if (text_[at_] == '-') at_++;
      if (at_ < text_.size() && text_[at_] == '0') {
        at_++;
      } else if (at_ < text_.size() && std::isdigit(static_cast<unsigned char>(text_[at_]))) {
        while (at_ < text_.size() && std::isdigit(static_cast<unsigned char>(text_[at_]))) at_++;
      } else {
        Fail("bad number");
      }
      while (at_ < text_.size() && std::strchr("0123456789.eE+-", text_[at_]) != nullptr) at_++;
      char* end = nullptr;
      std::string number = text_.substr(start, at_ - start);
      value.number = std::strtod(number.c_str(), &end);
      // The loop above takes number characters in whatever order, and strtod has to use them all:
      // "1.2.3" stops at the second dot and "1e" at the "e".
      if (*end != '\0') Fail("bad number");
    } else {
      Fail("no value");
    }
    return value;
  }

  uint32_t Hex4() {
    if (at_ + 4 > text_.size()) {
      Fail("short \\u escape");
      return 0;
    }
    std::string digits = text_.substr(at_, 4);
    for (char c : digits)
      if (!std::isxdigit(static_cast<unsigned char>(c))) Fail("bad \\u escape");
    at_ += 4;
    return static_cast<uint32_t>(std::strtoul(digits.c_str(), nullptr, 16));
  }

  // The caller has seen the opening quote, which is skipped unchecked. On success the cursor ends
  // after the closing quote.
  std::string String() {
    std::string out;
    at_++;  // the quote
    while (error_.empty()) {
      if (at_ >= text_.size()) {
        Fail("string not closed");
        break;
      }
      unsigned char c = static_cast<unsigned char>(text_[at_]);
      if (c == '"') {
        at_++;
        break;
      }
      if (c < 0x20) {
        Fail("control character in a string");
        break;
      }
      if (c == '\\') {
        at_++;
        // At the end of the text this gives '\0', which falls to "bad escape".
        char e = at_ < text_.size() ? text_[at_++] : '\0';
        switch (e) {
          case '"': out += '"'; break;
          case '\\': out += '\\'; break;
          case '/': out += '/'; break;
          case 'b': out += '\b'; break;
          case 'f': out += '\f'; break;
          case 'n': out += '\n'; break;
          case 'r': out += '\r'; break;
          case 't': out += '\t'; break;
          case 'u': {
            uint32_t code = Hex4();
            if (code >= 0xD800 && code < 0xDC00) {
              if (!Take("\\u")) Fail("lone surrogate");
              uint32_t low = Hex4();
              // Joins a surrogate pair: D83D and DE00 give 0x10000 + (0x3D << 10) + 0x200 =
              // 0x1F600.
              code = 0x10000 + ((code - 0xD800) << 10) + (low - 0xDC00);
            }
            out += Utf8Of(code);
            break;
          }
          default: Fail("bad escape");
        }
        continue;
      }
      // The lead byte gives the length of the character; its bytes are then checked and copied
      // unchanged.
      size_t length = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
      if (length == 0 || at_ + length > text_.size()) {
        Fail("not UTF-8");
        break;
      }
      for (size_t k = 1; k < length; k++)
        if ((static_cast<unsigned char>(text_[at_ + k]) & 0xC0) != 0x80) Fail("not UTF-8");
      out += text_.substr(at_, length);
      at_ += length;
    }
    return out;
  }

  const std::string& text_;
  std::string& error_;
  size_t at_ = 0;
};

}  // namespace

// A missing name gives a shared null value, so lookups such as v["a"]["b"] can be chained without
// a check. The same holds for values that are not objects, as their member map is empty.
const JsonValue& JsonValue::operator[](const std::string& name) const {
  static const JsonValue none;
  auto found = members.find(name);
  return found == members.end() ? none : found->second;
}

JsonValue ReadJsonStrictly(const std::string& text, std::string& error) {
  // An old message would stop the loops and hide a new error.
  error.clear();
  return Reader(text, error).Document();
}
