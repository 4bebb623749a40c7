/*
 * Reads HTML in one pass with a cursor, at_, and a stack of the elements still open. Read() picks
 * the handler for a comment, an end tag, a start tag or text from the characters at the cursor,
 * and the handler moves the cursor past what it took. Start tags push onto the stack, end tags pop
 * it, and decoded text goes to the elements on it. The first error ends the reading, and the
 * document then holds what was gathered up to there.
 */
#include "tests/support/html_check.h"

#include <cstdint>
#include <cctype>
#include <cstdlib>

#include "tests/support/cp437_glyphs.h"

namespace {

// These elements have no content and no end tag, so StartTag keeps them off the open stack and
// accepts "/>" on them.
bool IsVoid(const std::string& name) {
  for (const char* v : {"area", "base", "br", "col", "embed", "hr", "img", "input", "link", "meta",
                        "source", "track", "wbr"})
    if (name == v) return true;
  return false;
}

// Upper case is refused, so "h1" is a name but "H1" and "1h" are not.
bool IsNameChar(char c, bool first) {
  if (c >= 'a' && c <= 'z') return true;
  if (first) return false;
  return (c >= '0' && c <= '9') || c == '-';
}

// Checks lead and continuation bytes before the parsing starts. The top bits of the lead byte give
// the length: 0xC2 >> 5 is 6, so two bytes; 0xE2 >> 4 is 14, so three. A continuation byte in the
// lead's place gives 0 and fails.
bool ValidUtf8(const std::string& text) {
  for (size_t i = 0; i < text.size();) {
    unsigned char lead = static_cast<unsigned char>(text[i]);
    size_t length = lead < 0x80 ? 1 : (lead >> 5) == 6 ? 2 : (lead >> 4) == 14 ? 3 : (lead >> 3) == 30 ? 4 : 0;
    if (length == 0 || i + length > text.size()) return false;
    for (size_t k = 1; k < length; k++)
      if ((static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80) return false;
    i += length;
  }
  return true;
}

// Good for one Read(), as the cursor and the document are not reset. It keeps a reference to the
// text, which must outlive it.
class Reader {
 public:
  explicit Reader(const std::string& html) : html_(html) {}

  HtmlDocument Read() {
    if (!ValidUtf8(html_)) return Fail("not UTF-8");
    // The doctype may be missing; 15 is its length. It is accepted at the very start and nowhere
    // else: later on, "<!" goes to StartTag, which finds no name.
    if (StartsWithIgnoringCase("<!doctype html>")) at_ += 15;
    while (at_ < html_.size() && doc_.error.empty()) {
      // Comments and end tags must be tested before the plain "<" they both begin with. The search
      // for the end starts after the four opening characters, so "<!-->" does not close itself.
      if (html_.compare(at_, 4, "<!--") == 0) {
        size_t end = html_.find("-->", at_ + 4);
        if (end == std::string::npos) return Fail("comment not closed");
        at_ = end + 3;
      } else if (html_.compare(at_, 2, "</") == 0) {
        EndTag();
      } else if (html_[at_] == '<') {
        StartTag();
      } else {
        Text();
      }
    }
    if (doc_.error.empty() && !open_.empty())
      Fail("<" + doc_.elements[open_.back()].name + "> not closed");
    return doc_;
  }

 private:
  // Keeps the first error with the cursor's place at that moment; later calls change nothing.
  // Returning the document lets Read() fail in one statement.
  HtmlDocument Fail(const std::string& why) {
    if (doc_.error.empty()) doc_.error = why + " at byte " + std::to_string(at_);
    return doc_;
  }

  // Lowers the document's letters but not those of `text`, which must therefore come in lower
  // case.
  bool StartsWithIgnoringCase(const char* text) const {
    size_t i = 0;
    for (; text[i] != '\0'; i++) {
      if (at_ + i >= html_.size()) return false;
      char c = html_[at_ + i];
      if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
      if (c != text[i]) return false;
    }
    return true;
  }

  // An empty result means that no name starts here, and the cursor has not moved.
  std::string Name() {
    std::string name;
    while (at_ < html_.size() && IsNameChar(html_[at_], name.empty())) name += html_[at_++];
    return name;
  }

  void SkipBlanks() {
    while (at_ < html_.size() && (html_[at_] == ' ' || html_[at_] == '\n' || html_[at_] == '\t'))
      at_++;
  }

  // A character reference at at_ ("&" seen); false when it is none we know.
  bool Reference(std::string& out) {
    // Allows at most nine characters between "&" and ";", so a semicolon further on in the text is
    // not taken for the end. On failure neither the cursor nor `out` changes.
    size_t end = html_.find(';', at_);
    if (end == std::string::npos || end - at_ > 10) return false;
    std::string name = html_.substr(at_ + 1, end - at_ - 1);
    const std::pair<const char*, const char*> named[] = {
        {"amp", "&"}, {"lt", "<"}, {"gt", ">"}, {"quot", "\""}, {"apos", "'"},
        {"nbsp", "\xC2\xA0"}, {"middot", "\xC2\xB7"}};
    for (const auto& [n, value] : named) {
      if (name == n) {
        out += value;
        at_ = end + 1;
        return true;
      }
    }
    if (name.size() >= 2 && name[0] == '#') {
      // "&#65;" and "&#x41;" both give "A". The digits are checked first because strtoul would
      // accept a sign or stop at a wrong character. The length limit above keeps the number within
      // 32 bits.
      bool hex = name[1] == 'x';
      std::string digits = name.substr(hex ? 2 : 1);
      if (digits.empty()) return false;
      for (char c : digits)
        if (!(std::isdigit(static_cast<unsigned char>(c)) ||
              (hex && std::isxdigit(static_cast<unsigned char>(c)))))
          return false;
      out += Utf8Of(static_cast<char32_t>(std::strtoul(digits.c_str(), nullptr, hex ? 16 : 10)));
      at_ = end + 1;
      return true;
    }
    return false;
  }

  // Adding to the whole stack gives an element its descendants' text: "<p>a<b>c</b></p>" leaves
  // "ac" in p and "c" in b.
  void AddText(const std::string& text) {
    doc_.text += text;
    for (int open : open_) doc_.elements[open].text += text;
  }

  void Text() {
    std::string text;
    while (at_ < html_.size() && html_[at_] != '<') {
      char c = html_[at_];
      if (c == '>') {
        Fail("\">\" in text");
        return;
      }
      if (c == '&') {
        if (!Reference(text)) {
          Fail("\"&\" that starts no reference");
          return;
        }
        // Reference() has already moved the cursor past the ";".
        continue;
      }
      text += c;
      at_++;
    }
    AddText(text);
  }

  void StartTag() {
    at_++;
    HtmlElement element;
    element.name = Name();
    if (element.name.empty()) {
      Fail("\"<\" that starts no tag");
      return;
    }
    // Taken before this element goes on the stack, so it names the enclosing one.
    element.parent = open_.empty() ? -1 : open_.back();
    bool selfClosed = false;
    while (true) {
      // Remembered to see whether blanks were skipped: in `<a b="1"c="2">` the cursor does not
      // move before c, which is an error. The closing ">" and "/>" are tested first because they
      // need no blank.
      size_t before = at_;
      SkipBlanks();
      if (at_ >= html_.size()) {
        Fail("tag not closed");
        return;
      }
      if (html_[at_] == '>') {
        at_++;
        break;
      }
      if (html_.compare(at_, 2, "/>") == 0) {
        selfClosed = true;
        at_ += 2;
        break;
      }
      if (at_ == before) {
        Fail("attributes run together");
        return;
      }
      std::string attribute = Name();
      if (attribute.empty()) {
        Fail("bad attribute in <" + element.name + ">");
        return;
      }
      // Stays empty for an attribute without "=". A blank before "=" is an error, since the next
      // round finds no name there.
      std::string value;
      if (at_ < html_.size() && html_[at_] == '=') {
        at_++;
        if (at_ >= html_.size() || (html_[at_] != '"' && html_[at_] != '\'')) {
          Fail("attribute value without quotes");
          return;
        }
        // The value ends at the same kind of quote, so the other kind may stand inside it.
        char quote = html_[at_++];
        while (at_ < html_.size() && html_[at_] != quote) {
          if (html_[at_] == '<') {
            Fail("\"<\" in an attribute value");
            return;
          }
          if (html_[at_] == '&') {
            if (!Reference(value)) {
              Fail("\"&\" that starts no reference in an attribute");
              return;
            }
            continue;
          }
          value += html_[at_++];
        }
        if (at_ >= html_.size()) {
          Fail("attribute value not closed");
          return;
        }
        at_++;
      }
      element.attributes.emplace_back(attribute, value);
    }
    if (selfClosed && !IsVoid(element.name)) {
      Fail("<" + element.name + "/> is not a void element");
      return;
    }
    // The element is added once its whole tag has been read, so a broken tag leaves none behind.
    doc_.elements.push_back(element);
    if (IsVoid(element.name)) return;
    // The stack holds indices because pointers into `elements` would break when the vector grows.
    open_.push_back(static_cast<int>(doc_.elements.size()) - 1);
    // Raw text: their content is no markup and no reference.
    if (element.name == "script" || element.name == "style") {
      size_t end = html_.find("</" + element.name, at_);
      if (end == std::string::npos) {
        Fail("<" + element.name + "> not closed");
        return;
      }
      AddText(html_.substr(at_, end - at_));
      // Stops at the "</" so that EndTag closes the element in the usual way.
      at_ = end;
    }
  }

  // An end tag may close the innermost open element and no other: "<b><i></b>" fails. So does
  // "</br>", as br is not on the stack.
  void EndTag() {
    at_ += 2;
    std::string name = Name();
    SkipBlanks();
    if (at_ >= html_.size() || html_[at_] != '>') {
      Fail("bad end tag");
      return;
    }
    at_++;
    if (open_.empty() || doc_.elements[open_.back()].name != name) {
      Fail("</" + name + "> closes " +
           (open_.empty() ? std::string("nothing") : "<" + doc_.elements[open_.back()].name + ">"));
      return;
    }
    open_.pop_back();
  }

  const std::string& html_;
  size_t at_ = 0;
  std::vector<int> open_;
  HtmlDocument doc_;
};

}  // namespace

// The pointers lead into `elements`, so they hold while the document lives and its vector is
// unchanged.
std::vector<const HtmlElement*> HtmlDocument::All(const std::string& name) const {
  std::vector<const HtmlElement*> found;
  for (const HtmlElement& element : elements)
    if (element.name == name) found.push_back(&element);
  return found;
}

// With a repeated attribute the first one counts. An empty result can also mean that the attribute
// is there with an empty value.
std::string HtmlDocument::Attribute(const HtmlElement& element, const std::string& name) {
  for (const auto& [attribute, value] : element.attributes)
    if (attribute == name) return value;
  return "";
}

HtmlDocument ReadHtmlStrictly(const std::string& html) { return Reader(html).Read(); }
