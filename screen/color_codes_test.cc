/*
 * Pins down the exact escape sequences of the colour table and of the markup expansion. The first
 * test checks the two halves of a sequence for each foreground and for values out of range; the
 * second runs whole texts through ExpandColorCodes and compares both the coloured and the plain
 * form. Expected strings are spelled out in full, so a change in the order or number of sequences
 * fails even if the screen would look the same.
 */
#include "screen/color_codes.h"

#include <gtest/gtest.h>

namespace klinkum {

namespace {

const std::string kReset = "\x1b[0m";
// Colour 12 on black, the base colour of many rows below.
const std::string kLightRed = "\x1b[1;31;40m";
const std::string kWhite = "\x1b[1;37;40m";
// Only the second half of a blinking bright white: the expansion sends kWhite first for the bold,
// then this one.
const std::string kWhiteBlink = "\x1b[5;37;40m";

TEST(AnsiColorParts, FollowsThePcColourOrder) {
  // Out of range values fall back separately: foregrounds 16 and -3 take entry 15, backgrounds -1,
  // 8 and 9 take entry 0, so 8 on 8 keeps its own foreground but gets "40m".
  struct Row {
    int16_t fg, bg;
    std::string fgPart, bgPart;
  } rows[] = {
      {0, 0, "\x1b[0;30;", "40m"},  {1, 1, "\x1b[0;34;", "44m"},  {2, 2, "\x1b[0;32;", "42m"},
      {3, 3, "\x1b[0;36;", "46m"},  {4, 4, "\x1b[0;31;", "41m"},  {5, 5, "\x1b[0;35;", "45m"},
      {6, 6, "\x1b[0;33;", "43m"},  {7, 7, "\x1b[0;37;", "47m"},  {8, 8, "\x1b[1;30;", "40m"},
      {9, 0, "\x1b[1;34;", "40m"},  {10, 0, "\x1b[1;32;", "40m"}, {11, 0, "\x1b[1;36;", "40m"},
      {12, 0, "\x1b[1;31;", "40m"}, {13, 0, "\x1b[1;35;", "40m"}, {14, 0, "\x1b[1;33;", "40m"},
      {15, -1, "\x1b[1;37;", "40m"}, {16, 0, "\x1b[1;37;", "40m"}, {-3, 9, "\x1b[1;37;", "40m"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(std::to_string(row.fg) + " on " + std::to_string(row.bg));
    const AnsiParts parts = AnsiColorParts(row.fg, row.bg);
    EXPECT_EQ(parts.fg, row.fgPart);
    EXPECT_EQ(parts.bg, row.bgPart);
  }
}

TEST(ExpandColorCodes, ColouredAndPlainForms) {
  // Each complete code yields reset, its colour, the stretch, reset, and the base colour again. In
  // "(%}ENTER})" the "%" and both "}" vanish, and ENTER stands between the blinking white pair and
  // the return to light red.
  struct Row {
    const char* name;
    // A nested code returns to the base colour, not to the one around it: in "x@a}b}c@y" the c is
    // light red, although it still lies inside the "@" stretch.
    std::string text;
    // Numbers used as flags. `literal` is no option of the expansion; the loop below folds it into
    // `codes`.
    int16_t fg, bg, blink, codes, literal;
    // Only prefix characters directly before the opening marker are consumed: "**}x}" keeps its
    // first star, and the second lowers colour 15 to 7, hence "0;37" in the coloured form.
    std::string coloured, plain;
  } rows[] = {
      {"no markup", "Hello", 12, 0, 0, 1, 0, kLightRed + "Hello", "Hello"},
      {"blinking prefix, bright marker", " Press (%}ENTER}) to Continue ", 12, 0, 0, 1, 0,
       kLightRed + " Press (" + kReset + kWhite + kWhiteBlink + "ENTER" + kReset + kLightRed +
           ") to Continue ",
       " Press (ENTER) to Continue "},
      {"codes off shows markup as written", "(%}ENTER})", 12, 0, 0, 0, 0,
       kLightRed + "(%}ENTER})", "(%}ENTER})"},
      {"literal output shows markup as written", "*@hi@", 12, 0, 0, 1, 1, kLightRed + "*@hi@",
       "*@hi@"},
      {"dark prefix", "a*@b@c", 7, 0, 0, 1, 0,
       "\x1b[0;37;40ma" + kReset + "\x1b[0;36;40mb" + kReset + "\x1b[0;37;40mc", "abc"},
      {"dark blinking prefix, either order", "%*^x^*%^y^", 15, 1, 0, 1, 0,
       "\x1b[1;37;44m" + kReset + "\x1b[5;31;44mx" + kReset + "\x1b[1;37;44m" + kReset +
           "\x1b[5;31;44my" + kReset + "\x1b[1;37;44m",
       "xy"},
      {"every marker's bright colour", "@a@^b^|c|{d{}e}~f~`g`", 7, 0, 0, 1, 0,
       "\x1b[0;37;40m" + kReset + "\x1b[1;36;40ma" + kReset + "\x1b[0;37;40m" + kReset +
           "\x1b[1;31;40mb" + kReset + "\x1b[0;37;40m" + kReset + "\x1b[1;35;40mc" + kReset +
           "\x1b[0;37;40m" + kReset + "\x1b[1;33;40md" + kReset + "\x1b[0;37;40m" + kReset +
           "\x1b[1;37;40me" + kReset + "\x1b[0;37;40m" + kReset + "\x1b[1;34;40mf" + kReset +
           "\x1b[0;37;40m" + kReset + "\x1b[1;32;40mg" + kReset + "\x1b[0;37;40m",
       "abcdefg"},
      {"lone marker is text", "50% off @ noon", 12, 0, 0, 1, 0, kLightRed + "50% off @ noon",
       "50% off @ noon"},
      {"a marker pairs with its next occurrence", "a}b}c}", 12, 0, 0, 1, 0,
       kLightRed + "a" + kReset + kWhite + "b" + kReset + kLightRed + "c}", "abc}"},
      {"inner code ends in the base colour", "x@a}b}c@y", 12, 0, 0, 1, 0,
       kLightRed + "x" + kReset + "\x1b[1;36;40ma" + kReset + kWhite + "b" + kReset +
           kLightRed + "c" + kReset + kLightRed + "y",
       "xabcy"},
      {"two blinking codes in a row", "%@one@ and %^two^", 7, 0, 0, 1, 0,
       "\x1b[0;37;40m" + kReset + "\x1b[1;36;40m\x1b[5;36;40mone" + kReset + "\x1b[0;37;40m and " +
           kReset + "\x1b[1;31;40m\x1b[5;31;40mtwo" + kReset + "\x1b[0;37;40m",
       "one and two"},
      {"bright base blinks with a second sequence", "hi@x@", 14, 2, 1, 1, 0,
       "\x1b[1;33;42m\x1b[5;33;42mhi" + kReset + "\x1b[1;36;42mx" + kReset +
           "\x1b[1;33;42m\x1b[5;33;42m",
       "hix"},
      {"dark base blinks in one sequence", "hi", 4, 0, 1, 1, 0, "\x1b[5;31;40mhi", "hi"},
      // Prefix and marker characters that no complete code consumed stay
      // visible, and the plain form says so.
      {"prefix before a lone marker stays", "100%@ *^", 12, 0, 0, 1, 0, kLightRed + "100%@ *^",
       "100%@ *^"},
      {"prefix character inside a stretch stays", "@a%@", 12, 0, 0, 1, 0,
       kLightRed + "" + kReset + "\x1b[1;36;40ma%" + kReset + kLightRed, "a%"},
      {"doubled star: one is the prefix", "**}x}", 12, 0, 0, 1, 0,
       kLightRed + "*" + kReset + "\x1b[0;37;40mx" + kReset + kLightRed, "*x"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // A literal row turns `codes` off, so it must give the text as written, with just the base
    // sequence in front.
    TextForms forms = ExpandColorCodes(
        row.text, {.fg = row.fg, .bg = row.bg, .blink = row.blink != 0, .codes = row.codes && !row.literal});
    EXPECT_EQ(forms.Coloured, row.coloured);
    // Checked on its own because the plain form is built from the mask: a stretch could be
    // coloured correctly and still be lost or doubled here.
    EXPECT_EQ(forms.Plain, row.plain);
  }
}

}  // namespace

}  // namespace klinkum
