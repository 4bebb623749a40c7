/*
 * Checks both erasing routines against rows filled with a letter, so that erased and untouched
 * cells can be told apart. Besides the cells, the tests follow the bytes sent and the two cursors,
 * which must agree again after each erase.
 */
#include "dropfiles/caller_global.h"
#include "screen/line_clear.h"

#include <gtest/gtest.h>

#include "platform/console.h"
#include "platform/local_screen.h"
#include "screen/display.h"
#include "screen/screen_test_support.h"

namespace klinkum {

namespace {

uint8_t AttributeAt(int16_t row, int16_t col) { return ConsoleCell(row, col) >> 8; }

// 0x07 is light grey on black, an attribute that the erasing routines do not leave behind.
void FillRow(int16_t row, char c) {
  for (int16_t col = 1; col <= 80; ++col) ConsolePutCell(row, col, static_cast<uint8_t>(c), 0x07);
}

// The caller gets a positioning, the colour with 66 blanks, and the positioning again, since the
// blanks move the terminal's cursor along the row. The record ends at column 1 because placing the
// caller's cursor moves it there.
TEST(ClearLineStart, BlanksTheStartOfTheRowOnBothScreens) {
  StartScreenTest();
  FillRow(14, 'x');
  ClearLineStart(14, 66, 0);
  EXPECT_EQ(LocalScreenRowText(14), std::string(66, ' ') + std::string(14, 'x'));
  // Each positioning is an empty text in black on black.
  const std::string at14 = "\x1b[14;1f\x1b[0;30;40m\x1b[0m";
  EXPECT_EQ(Line.Sent, at14 + "\x1b[1;37;40m" + std::string(66, ' ') + at14);
  EXPECT_EQ(CursorRow(), 14);
  EXPECT_EQ(CursorCol(), 1);
  EXPECT_EQ(ConsoleCursorRow(), 14);
  EXPECT_EQ(ConsoleCursorCol(), 1);
}

// Nothing is placed for a caller, so the record stays at 5, 9 and the local cursor returns there
// from row 14. Background 2 shows as 0x20.
TEST(ClearLineStart, LocalModeKeepsTheCursor) {
  StartScreenTest();
  TheCaller().LocalMode = true;
  SetCursorRecord(5, 9);
  FillRow(14, 'x');
  ClearLineStart(14, 3, 2);
  EXPECT_EQ(LocalScreenRowText(14).substr(0, 4), "   x");
  EXPECT_EQ(AttributeAt(14, 1) & 0x70, 0x20);
  EXPECT_TRUE(Line.Sent.empty());
  EXPECT_EQ(CursorRow(), 5);
  EXPECT_EQ(CursorCol(), 9);
  EXPECT_EQ(ConsoleCursorRow(), 5);
  EXPECT_EQ(ConsoleCursorCol(), 9);
}

TEST(ClearLineStart, TheLastRowDoesNotScroll) {
  StartScreenTest();
  FillRow(22, 'a');
  FillRow(23, 'b');
  // 80 blanks fill row 23 to its last column, the case where a line break or wrap would push row
  // 22 up.
  ClearLineStart(23, 80, 0);
  EXPECT_EQ(LocalScreenRowText(22), std::string(80, 'a'));
  EXPECT_EQ(LocalScreenRowText(23), std::string(80, ' '));
}

TEST(ClearToEol, ErasesFromTheColumnOnBothScreens) {
  StartScreenTest();
  FillRow(10, 'x');
  ClearToEol(10, 30, 4);
  // Columns 1 to 29 stay and 30 to 80 go, 51 cells; column 30 itself is erased.
  EXPECT_EQ(LocalScreenRowText(10), std::string(29, 'x') + std::string(51, ' '));
  EXPECT_EQ(AttributeAt(10, 30) & 0x70, 0x40);
  EXPECT_EQ(AttributeAt(10, 80) & 0x70, 0x40);
  EXPECT_EQ(AttributeAt(10, 29), 0x07);
  const std::string at = "\x1b[10;30f\x1b[0;30;40m\x1b[0m";
  EXPECT_EQ(Line.Sent, at + "\x1b[1;37;41m\x1b[0K" + at);
  EXPECT_EQ(CursorRow(), 10);
  EXPECT_EQ(CursorCol(), 30);
}

// The ansi value is assigned to AnsiOn, so -1 turns it on and 0 off. Without ANSI the local row is
// still erased, but the record stays at 3, 4 because the caller's cursor is never placed on the
// row.
TEST(LineClear, OutOfRangeIsIgnoredAndPlainCallersGetNothing) {
  struct Row {
    const char* name;
    int16_t row, column;
    int16_t ansi;
    bool drawn;
  } rows[] = {
      {"row 24", 24, 5, -1, false}, {"row 0", 0, 5, -1, false}, {"column 81", 5, 81, -1, false},
      {"column 0", 5, 0, -1, false}, {"caller without ANSI", 5, 5, 0, true},
  };
  for (const Row& row : rows) {
    for (void (*clear)(int16_t, int16_t, int16_t) : {&ClearLineStart, &ClearToEol}) {
      SCOPED_TRACE(std::string(row.name) + (clear == &ClearLineStart ? " start" : " end"));
      StartScreenTest();
      TheCaller().AnsiOn = row.ansi;
      SetCursorRecord(3, 4);
      for (int16_t r = 1; r <= 25; ++r) FillRow(r, 'x');
      clear(row.row, row.column, 0);
      EXPECT_TRUE(Line.Sent.empty());
      EXPECT_EQ(CursorRow(), 3);
      EXPECT_EQ(CursorCol(), 4);
      bool changed = false;
      // Compares all 25 rows, so a row or column out of range must not touch the status rows
      // either.
      for (int16_t r = 1; r <= 25; ++r) changed |= LocalScreenRowText(r) != std::string(80, 'x');
      EXPECT_EQ(changed, row.drawn);
    }
  }
}

}  // namespace

}  // namespace klinkum
