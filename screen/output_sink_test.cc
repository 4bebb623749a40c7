/*
 * Checks layout and delivery of output separately. The layout tests pass the cursor and terminal
 * as arguments and compare the returned bytes and positions, so they run without StartScreenTest.
 * The delivery tests call StartScreenTest first, because the caller record and the in-memory line
 * decide what arrives, then read Line.Sent and the local screen's row text.
 */
#include "dropfiles/caller_global.h"
#include "screen/output_sink.h"

#include <gtest/gtest.h>

#include "dropfiles/caller_record.h"
#include "platform/local_screen.h"
#include "screen/screen_test_support.h"

namespace klinkum {

namespace {

// The colour codes add ten bytes to the coloured form but no columns: from column 10 either form
// ends at 15.
const TextForms kHello = {.Coloured = "\x1b[1;31;40mHello", .Plain = "Hello"};
constexpr CallerTerminal kColour = {.ansi = true, .colour = true};
constexpr CallerTerminal kMono = {.ansi = true, .colour = false};
constexpr CallerTerminal kPlain = {};

// "Hello" centred fills columns 37 to 41, so the cursor ends at 42. In the clamped case row 40
// becomes 23, and 79 + 5 = 84 is held at 80.
TEST(OutputSink, LaysOutTextForEachTerminal) {
  struct Row {
    const char* name;
    TextForms forms;
    Placement place;
    Cursor cursor;
    CallerTerminal terminal;
    // An ANSI caller gets the position first and a colour reset last, even without colour; a plain
    // caller gets neither.
    std::string stream;
    // The start is reported even when no position is sent, since the local screen needs it.
    Cursor at, after;
  } rows[] = {
      {"placed, colour", kHello, {.row = 5, .column = 10}, {}, kColour,
       "\x1b[5;10f\x1b[1;31;40mHello\x1b[0m", {5, 10}, {5, 15}},
      {"placed, ANSI without colour", kHello, {.row = 5, .column = 10}, {}, kMono,
       "\x1b[5;10fHello\x1b[0m", {5, 10}, {5, 15}},
      {"placed, no ANSI: the text alone", kHello, {.row = 5, .column = 10}, {}, kPlain, "Hello", {5, 10},
       {5, 15}},
      {"centred", kHello, {.centre = true}, {3, 1}, kColour,
       "\x1b[3;37f\x1b[1;31;40mHello\x1b[0m", {3, 37}, {3, 42}},
      {"centred, no ANSI", kHello, {.centre = true}, {3, 1}, kPlain, "Hello", {3, 37}, {3, 42}},
      {"the cursor's place", kHello, {}, {7, 20}, kPlain, "Hello", {7, 20}, {7, 25}},
      {"outside the screen: clamped, the end at column 80", kHello, {.row = 40, .column = 79}, {}, kMono,
       "\x1b[23;79fHello\x1b[0m", {23, 79}, {23, 80}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const LaidOut laid = LayOutText(row.forms, row.place, row.cursor, row.terminal);
    EXPECT_EQ(laid.stream, row.stream);
    EXPECT_EQ(laid.at.row, row.at.row);
    EXPECT_EQ(laid.at.column, row.at.column);
    EXPECT_EQ(laid.after.row, row.after.row);
    EXPECT_EQ(laid.after.column, row.after.column);
  }
}

// Without ANSI a placed text cannot be positioned; it is never dropped nor
// run on after the last text, it starts its own line.
TEST(OutputSink, PlacedTextStartsItsOwnLineWithoutAnsi) {
  struct Row {
    const char* name;
    std::string text;
    Placement place;
    Cursor cursor;
    CallerTerminal terminal;
    // True needs all of these at once: no ANSI, some text, a cursor past column 1, and a centred
    // text or another row.
    bool ownLine;
  } rows[] = {
      {"another row", "x", {.row = 9}, {4, 12}, kPlain, true},
      {"centred", "x", {.centre = true}, {4, 12}, kPlain, true},
      {"the same row runs on", "x", {.row = 4, .column = 30}, {4, 12}, kPlain, false},
      {"already at a line's start", "x", {.row = 9}, {4, 1}, kPlain, false},
      {"nothing to show", "", {.row = 9}, {4, 12}, kPlain, false},
      {"an ANSI caller is placed", "x", {.row = 9}, {4, 12}, kMono, false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(StartsOwnLine(row.text, row.place, row.cursor, row.terminal), row.ownLine);
  }
}

TEST(OutputSink, LineBreaksScrollAtTheLastRow) {
  const Breaks two = LayOutLineBreaks(2, {5, 30});
  EXPECT_EQ(two.stream, "\r\n\r\n");
  EXPECT_EQ(two.after.row, 7);
  // From row 22 the first break reaches row 23 and is sent once; the second scrolls and is sent
  // twice, three in all.
  EXPECT_EQ(two.after.column, 1);
  // Row 23 is the last the caller has: each break there is sent twice.
  const Breaks last = LayOutLineBreaks(2, {22, 30});
  EXPECT_EQ(last.stream, "\r\n\r\n\r\n");
  EXPECT_EQ(last.after.row, 23);
  EXPECT_EQ(LayOutLineBreaks(0, {5, 30}).stream, "");
}

TEST(OutputSink, WritesReachTheScreensTheCallShowsOn) {
  struct Row {
    const char* name;
    bool localMode, displayOn;
    bool callerGets, localGets;
  } rows[] = {
      {"a caller on the line, the local screen on", false, true, true, true},
      {"the local screen off", false, false, true, false},
      {"a local call", true, true, false, true},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // Starting afresh for each case keeps earlier bytes out of Line.Sent, and it must come before
    // the two flags, which it sets itself.
    StartScreenTest();
    TheCaller().LocalMode = row.localMode;
    TheCaller().DisplayOn = row.displayOn;
    ToCaller("caller");
    ToLocalAt({.row = 4, .column = 1}, "local");
    EXPECT_EQ(Line.Sent, row.callerGets ? "caller" : "");
    EXPECT_EQ(LocalScreenRowText(4).starts_with("local"), row.localGets);
  }
}

TEST(OutputSink, TheCallersCharacterSetAppliesToWhatIsSent) {
  StartScreenTest();
  SetCallerCharset(CharacterSet::kUtf8);
  ToCaller("\xC9\xCD\xBB");
  // Three single-byte characters leave as three UTF-8 characters of three bytes each.
  EXPECT_EQ(Line.Sent, "\u2554\u2550\u2557");
  EXPECT_EQ(CallerCharset(), CharacterSet::kUtf8);
  // The set is shared state, so it is put back for later tests; EXPECT failures above do not skip
  // this.
  SetCallerCharset(CharacterSet::kCp437);
}

}  // namespace

}  // namespace klinkum
