/*
 * Checks the output routines from both ends: the exact bytes sent to the caller and the cells that
 * appear on the local screen. Each test begins with StartScreenTest and then changes the caller's
 * flags, because those flags and the cursor record are shared by the whole program. The table in
 * the first test covers the stream and the recorded cursor for each kind of caller. The later
 * tests look at local text, attributes, scrolling and the status rows.
 */
#include "dropfiles/caller_global.h"
#include "screen/display.h"

#include <gtest/gtest.h>

#include <functional>

#include "platform/console.h"
#include "platform/local_screen.h"
#include "screen/screen_test_support.h"
#include "screen/status_line.h"

namespace klinkum {

namespace {

const std::string kReset = "\x1b[0m";
const std::string kLightRedAnsi = "\x1b[1;31;40m";
const std::string kWhiteAnsi = "\x1b[1;37;40m";
const std::string kWhiteBlinkAnsi = "\x1b[5;37;40m";
const std::string kPrompt = " Press (%}ENTER}) to Continue ";
const std::string kPromptPlain = " Press (ENTER) to Continue ";

// The 23 and the centring decide the place: the plain form has 27 characters, so it starts at (80
// - 27) / 2 = 26 and the column given here is overridden.
void PrintPrompt() { PrintText(kPrompt, {.fg = kLightRed, .row = 23, .column = 1, .centre = true, .codes = true}); }

// The shift drops the character in the low byte. In what remains, bit 7 is blink, bits 4 to 6 are
// the background and the low four bits the foreground.
uint8_t AttributeAt(int16_t row, int16_t col) { return ConsoleCell(row, col) >> 8; }

// A caller without ANSI, the cursor after "top" on row 1.
void PlainCallerAfterText() {
  // ANSI goes off before the print so that "top" is sent without sequences. The record is then at
  // row 1, column 4, and clearing the sent bytes leaves only the output of the row's own action to
  // compare.
  TheCaller().AnsiOn = false;
  PrintText("top");
  Line.Sent.clear();
}

std::string Times(int n, const std::string& s) {
  std::string out;
  for (int i = 0; i < n; ++i) out += s;
  return out;
}

TEST(PrintText, StreamsToTheCaller) {
  // One case of the table: `setup` changes the fresh state, `act` produces the output, and the
  // rest is the expected stream and the cursor record afterwards. The record is checked even where
  // nothing is sent, as in local mode, since it has to move there too.
  struct Row {
    const char* name;
    std::function<void()> setup;
    std::function<void()> act;
    std::string sent;
    int16_t row, col;
  } rows[] = {
      {"prompt centred for an ANSI colour caller", [] {}, PrintPrompt,
       "\x1b[23;26f" + kLightRedAnsi + " Press (" + kReset + kWhiteAnsi + kWhiteBlinkAnsi + "ENTER" + kReset +
           kLightRedAnsi + ") to Continue " + kReset,
       23, 53},
      {"prompt for a caller without ANSI", [] { TheCaller().AnsiOn = false; }, PrintPrompt, kPromptPlain,
       23, 53},
      {"prompt for an ANSI caller without colour", [] { TheCaller().ColorOn = false; }, PrintPrompt,
       "\x1b[23;26f" + kPromptPlain + kReset, 23, 53},
      {"codes off shows the markup", [] {},
       [] { PrintText("(%}ENTER})", {.fg = kLightRed, .row = 5, .column = 1}); },
       "\x1b[5;1f" + kLightRedAnsi + "(%}ENTER})" + kReset, 5, 11},
      {"codes off, plain caller", [] { TheCaller().AnsiOn = false; },
       [] { PrintText("(%}ENTER})", {.fg = kLightRed, .row = 5, .column = 1}); }, "(%}ENTER})", 5, 11},
      {"a lone marker is shown as written", [] {},
       [] { PrintText("Save 50% @ once", {.fg = kLightRed, .row = 2, .column = 1, .codes = true}); },
       "\x1b[2;1f" + kLightRedAnsi + "Save 50% @ once" + kReset, 2, 16},
      {"two blinking codes in a row", [] {},
       [] { PrintText("%@one@ and %^two^", {.fg = kLightGrey, .row = 2, .column = 1, .codes = true}); },
       "\x1b[2;1f\x1b[0;37;40m" + kReset + "\x1b[1;36;40m\x1b[5;36;40mone" + kReset +
           "\x1b[0;37;40m and " + kReset + "\x1b[1;31;40m\x1b[5;31;40mtwo" + kReset +
           "\x1b[0;37;40m" + kReset,
       2, 12},
      {"row and column 0 continue at the cursor",
       [] {
         // Both zeros in the default options must resolve to this position: "ab" is sent to 5;7
         // and leaves the column at 9.
         SetCursorRecord(5, 7);
       },
       [] { PrintText("ab"); }, "\x1b[5;7f" + kWhiteAnsi + "ab" + kReset,
       5, 9},
      {"row 30 and column -5 are clamped", [] {},
       [] { PrintText("x", {.row = 30, .column = -5}); }, "\x1b[23;1f" + kWhiteAnsi + "x" + kReset,
       23, 2},
      {"the column stops at 80", [] { TheCaller().AnsiOn = false; },
       [] { PrintText(std::string(75, 'x'), {.row = 4, .column = 10}); },
       std::string(75, 'x'), 4, 80},
      {"a plain caller's placed text after others starts its own line",
       PlainCallerAfterText,
       [] { PrintText("side", {.row = 4, .column = 10}); }, "\r\nside", 4, 14},
      {"a plain caller's centred text after others starts its own line",
       PlainCallerAfterText,
       [] { PrintText("mid", {.centre = true}); }, "\r\nmid", 2, 41},
      {"a plain caller's text placed on the same row stays on the line",
       PlainCallerAfterText,
       [] { PrintText("right", {.row = 1, .column = 60}); }, "right", 1, 65},
      {"a plain caller's text that only continues stays on the line",
       PlainCallerAfterText,
       [] { PrintText("more"); }, "more", 1, 8},
      {"one line break whatever the value", [] { TheCaller().AnsiOn = false; },
       [] { PrintText("ok", {.row = 3, .column = 5, .newLine = true}); }, "ok\r\n", 4, 1},
      {"the bell goes to the caller", [] {},
       [] { PrintText("Hi", {.beep = true, .row = 1, .column = 1}); },
       "\x1b[1;1f" + kWhiteAnsi + "Hi" + kReset + "\a", 1, 3},
      {"local mode sends nothing", [] { TheCaller().LocalMode = true; },
       [] { PrintText("Hi", {.beep = true, .row = 1, .column = 1, .newLine = true}); }, "", 2, 1},
      {"three line breaks at row 22",
       [] {
         // The first break only reaches row 23 and costs one CR LF; the other two happen on row 23
         // and cost two each, so 1 + 2 + 2 = 5 are expected.
         SetCursorRecord(22, 40);
       },
       [] { NewLines(3); }, Times(5, "\r\n"), 23, 1},
      {"no line breaks for a count below 1",
       [] {
         SetCursorRecord(4, 9);
       },
       [] { NewLines(0); }, "", 4, 9},
      {"clear to colour 12 is red",
       [] {
         // Starting away from the corner shows that the clear itself brings the record back to 1,
         // 1.
         SetCursorRecord(9, 9);
       },
       [] { EXPECT_EQ(ClearScreen(12), 4); },
       "\x1b[1;37;41m\x1b[2J", 1, 1},
      {"clear to colour 40 is black", [] {},
       [] { EXPECT_EQ(ClearScreen(40), 0); },
       "\x1b[1;37;40m\x1b[2J", 1, 1},
      {"clear for a plain caller is a form feed", [] { TheCaller().AnsiOn = false; },
       [] { ClearScreen(3); }, "\f", 1, 1},
      {"clear in local mode sends nothing", [] { TheCaller().LocalMode = true; },
       [] { ClearScreen(); }, "", 1, 1},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // The reset has to come before `setup`, otherwise flags such as LocalMode or AnsiOn set by one
    // row would carry over into the next.
    StartScreenTest();
    row.setup();
    row.act();
    EXPECT_EQ(Line.Sent, row.sent);
    EXPECT_EQ(CursorRow(), row.row);
    EXPECT_EQ(CursorCol(), row.col);
    // The bell is a byte in the caller's stream, so even the rows that ask for a beep must leave
    // this local count at zero.
    EXPECT_EQ(Keyboard.Beeps, 0) << "the local speaker stays quiet";
  }
}

TEST(PrintText, ShowsTheSameTextOnTheLocalScreen) {
  StartScreenTest();
  PrintPrompt();
  // String index 25 is column 26, where the centred prompt starts; its 27 characters end in column
  // 52.
  EXPECT_EQ(LocalScreenRowText(23).substr(25, 27), kPromptPlain);
  EXPECT_EQ(LocalScreenRowText(23).substr(0, 25), std::string(25, ' '));
  EXPECT_EQ(AttributeAt(23, 26), 0x0C);  // light red
  EXPECT_EQ(AttributeAt(23, 33), 0x0C);  // the "("
  // The five letters of ENTER: 0x8F is blinking bright white on black. The bold from the first
  // white sequence persists through the blinking one, which does not set it again.
  for (int16_t col = 34; col <= 38; ++col) EXPECT_EQ(AttributeAt(23, col), 0x8F) << col;
  EXPECT_EQ(AttributeAt(23, 39), 0x0C);  // the ")"
  EXPECT_EQ(AttributeAt(23, 52), 0x0C);
}

TEST(PrintText, PlainCallerShowsPlainTextLocally) {
  StartScreenTest();
  TheCaller().AnsiOn = false;
  TheCaller().ColorOn = false;
  PrintText("Hello @World@", {.fg = kLightRed, .row = 7, .column = 3, .codes = true});
  // Column 3 leaves two blanks in front, the 11 visible characters follow, and three blanks after
  // them show that no marker was drawn.
  EXPECT_EQ(LocalScreenRowText(7).substr(0, 16), "  Hello World   ");
}

TEST(PrintText, NothingLocalWhenTheDisplayIsOff) {
  StartScreenTest();
  TheCaller().DisplayOn = false;
  PrintPrompt();
  EXPECT_EQ(LocalScreenRowText(23), std::string(80, ' '));
  // Switching the local display off must not silence the caller, as the two sides are decided
  // separately.
  EXPECT_FALSE(Line.Sent.empty());
}

TEST(PrintText, TextKeepsItsCase) {
  StartScreenTest();
  TheCaller().AnsiOn = false;
  // The last byte lies outside ASCII and must reach the caller unchanged; the local comparison
  // covers only the 12 characters before it.
  const std::string text = "Mixed Case 1\x84";
  PrintText(text, {.row = 1, .column = 1});
  EXPECT_EQ(Line.Sent, "Mixed Case 1\x84");
  EXPECT_EQ(LocalScreenRowText(1).substr(0, 12), "Mixed Case 1");
}

TEST(PrintText, LiteralOutputShowsMarkupOnlyForThatCall) {
  StartScreenTest();
  TheCaller().AnsiOn = false;
  PrintText("*@hi@", {.row = 1, .column = 1});
  // With the markup unexpanded all five characters count, so the column goes from 1 to 6.
  EXPECT_EQ(CursorCol(), 6);
  PrintText("*@hi@", {.row = 1, .column = 1, .codes = true});
  // The sent bytes are not cleared between the two calls, so the literal form and the expanded
  // "hi" stand one after the other.
  EXPECT_EQ(Line.Sent, "*@hi@hi");
}

TEST(NewLines, ScrollsTheLocalWindowButNotTheStatusRows) {
  StartScreenTest();
  SetStatusLineOff(false);
  ClearScreen();
  // Taken after the clear, which draws the status line, so that the last check compares against a
  // row already in place.
  const std::string row24 = LocalScreenRowText(24);
  PrintText("bottom", {.row = 23, .column = 1});
  // The record is on row 23, the last row of the window: this break pushes "bottom" up to row 22
  // and leaves row 23 blank.
  NewLines(1);
  EXPECT_EQ(LocalScreenRowText(22).substr(0, 6), "bottom");
  EXPECT_EQ(LocalScreenRowText(23), std::string(80, ' '));
  EXPECT_EQ(LocalScreenRowText(24), row24);
}

TEST(ClearScreen, ClearsTheLocalScreenToTheBackground) {
  StartScreenTest();
  PrintText("junk", {.row = 5, .column = 5});
  ClearScreen(12);
  EXPECT_EQ(LocalScreenRowText(5), std::string(80, ' '));
  // The mask keeps the background bits only. Colour 12 is reduced to 4, which stands there as
  // 0x40.
  EXPECT_EQ(AttributeAt(5, 1) & 0x70, 0x40);
  EXPECT_EQ(ConsoleCursorRow(), 1);
  EXPECT_EQ(ConsoleCursorCol(), 1);
  // The status line is drawn again on the bottom rows.
  EXPECT_EQ(AttributeAt(25, 1), 0x70);

  StartScreenTest();
  TheCaller().AnsiOn = false;
  PrintText("junk", {.row = 5, .column = 5});
  ClearScreen(12);
  EXPECT_EQ(LocalScreenRowText(5), std::string(80, ' '));
  EXPECT_EQ(AttributeAt(5, 1) & 0x70, 0x00) << "a plain terminal clears in its own colour";
}

TEST(BuildAnsiColor, WhiteOnBlackWithoutColour) {
  StartScreenTest();
  AnsiParts parts = BuildAnsiColor(12, 4);
  EXPECT_EQ(parts.fg + parts.bg, "\x1b[1;31;41m");
  TheCaller().ColorOn = false;
  parts = BuildAnsiColor(12, 4);
  // The same arguments as above, yet both halves change: without colour the inputs are ignored.
  EXPECT_EQ(parts.fg + parts.bg, "\x1b[1;37;40m");
}

}  // namespace

}  // namespace klinkum
