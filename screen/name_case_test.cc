/*
 * Runs a table of names through the capitalisation in place and as a copy, and checks that the
 * copying call leaves its argument unchanged.
 */
#include "screen/name_case.h"

#include <gtest/gtest.h>

namespace klinkum {

namespace {

TEST(NameCase, CapitalisesNames) {
  // A final numeral goes to upper case only when the text holds two blanks and ends right after
  // it: "henry iv" has one blank and "john smith iii " ends in a blank, so they keep "Iv" and
  // "Iii".
  struct Row {
    std::string text, result;
  } rows[] = {
      {"JOHN SMITH", "John Smith"},
      {"mary o'brien-jones", "Mary O'Brien-Jones"},
      {"john smith iii", "John Smith III"},
      {"JOHN SMITH IV", "John Smith IV"},
      {"john smith ii", "John Smith II"},
      {"henry iv", "Henry Iv"},
      {"john iii smith", "John Iii Smith"},
      {"john smith iii ", "John Smith Iii "},
      {"bob smith jr", "Bob Smith Jr"},
      {"3rd", "3Rd"},
      {"MCDONALD", "Mcdonald"},
      {"", ""},
      {"\x8e" "LFA \x99ZT\x9a", "\x8e" "Lfa \x99Zt\x9a"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.text);
    std::string text = row.text;
    NameCase(text);
    EXPECT_EQ(text, row.result);
    EXPECT_EQ(NameCaseCopy(row.text), row.result);
  }
}

TEST(NameCaseCopy, LeavesTheArgumentAlone) {
  const std::string name = "john smith iv";
  EXPECT_EQ(NameCaseCopy(name), "John Smith IV");
  EXPECT_EQ(name, "john smith iv");
}

}  // namespace

}  // namespace klinkum
