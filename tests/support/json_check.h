// A strict JSON reader for the tests: the whole text must be one value as
// the JSON grammar has it (no trailing commas, no comments, escapes and
// UTF-8 checked); strings come back as UTF-8.
#pragma once

#include <map>
#include <string>
#include <vector>

struct JsonValue {
  enum class Kind { kNull, kBool, kNumber, kString, kArray, kObject } kind = Kind::kNull;
  bool boolean = false;
  double number = 0;
  std::string string;
  std::vector<JsonValue> items;
  std::map<std::string, JsonValue> members;

  /// The member `name` of an object; a null value when there is none.
  const JsonValue& operator[](const std::string& name) const;
};

/// Reads `text`; `error` is empty when it is one whole JSON value.
JsonValue ReadJsonStrictly(const std::string& text, std::string& error);
