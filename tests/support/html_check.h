// A strict reader of the HTML the door writes, for the tests: it takes only
// well-formed markup (every element closed in order, attribute values
// quoted, "<" and ">" in text written as references, "&" only in a known
// reference, valid UTF-8) and hands back the elements with their decoded
// text, so that a test can tell markup from text.
#pragma once

#include <string>
#include <utility>
#include <vector>

struct HtmlElement {
  std::string name;                                         // lower case
  std::vector<std::pair<std::string, std::string>> attributes;  // values decoded
  std::string text;      // all text inside it, its descendants' included, decoded
  int parent = -1;       // index into HtmlDocument::elements, -1 at the top
};

struct HtmlDocument {
  std::string error;     // empty when the whole text was read
  std::vector<HtmlElement> elements;  // in document order
  std::string text;      // all text outside elements too

  /// The elements named `name`.
  std::vector<const HtmlElement*> All(const std::string& name) const;
  /// The value of an attribute, empty when it has none.
  static std::string Attribute(const HtmlElement& element, const std::string& name);
};

/// Reads `html`; a document whose `error` is not empty did not parse.
HtmlDocument ReadHtmlStrictly(const std::string& html);
