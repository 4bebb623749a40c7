/*
 * Checks the screen-cell services on a fake platform: attributes packed and split again, capitals
 * in names, big letters, the backspace and the copy of the screen. The screen tests prepare the
 * local screen with console calls, run one service and look at the resulting cells, which hold the
 * character in the low byte and the attribute in the high byte. They share that screen, so the
 * fixture resets the platform before each of them.
 */
#include "platform/bios.h"

#include <gtest/gtest.h>

#include "platform/console.h"
#include "platform/fake/fake_platform.h"
#include "platform/local_screen.h"

namespace klinkum {

namespace {

class BiosTest : public ::testing::Test {
 protected:
  void SetUp() override { ResetFakePlatform(); }
};

TEST(MakeAttribute, PacksBlinkBackgroundForeground) {
  struct Row {
    int16_t fg, bg, attribute;
  } rows[] = {{31, 4, 207}, {15, 0, 15}, {7, 0, 7}, {0, 7, 112}, {16, 1, 144}, {12, 1, 28}};
  // Splitting the packed value must give back the pair, which holds because no row has a
  // background above 7.
  for (const auto& r : rows) {
    SCOPED_TRACE(testing::Message() << r.fg << " on " << r.bg);
    const int16_t attribute = MakeAttribute(r.fg, r.bg);
    EXPECT_EQ(attribute, r.attribute);
    const auto [fg, bg] = SplitAttribute(attribute);
    EXPECT_EQ(fg, r.fg);
    EXPECT_EQ(bg, r.bg);
  }
}

TEST(SplitAttribute, BackgroundHasThreeBits) {
  const auto [fg, bg] = SplitAttribute(0xF1);
  EXPECT_EQ(fg, 17);
  EXPECT_EQ(bg, 7);
}

TEST(ProperCase, CapitalisesWordStartsOnly) {
  // A byte from 128 up is no letter here, so it starts a new word: the B after \x8E stays a
  // capital and the b after \x81 becomes one.
  struct Row {
    const char* input;
    const char* expected;
  } rows[] = {
      {"JOHN SMITH", "John Smith"},
      {"mary o'brien-jones", "Mary O'Brien-Jones"},
      {"john smith iii", "John Smith Iii"},
      {"3rd", "3Rd"},
      {"MCDONALD", "Mcdonald"},
      {"\x8E" "BEL \x81" "ber", "\x8E" "Bel \x81" "Ber"},
      {"", ""},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.input);
    std::string text = r.input;
    ProperCase(text);
    EXPECT_EQ(text, r.expected);
  }
}

using DrawBigTextTest = BiosTest;

TEST_F(DrawBigTextTest, ErrorBannerSetsOnlyPixelCells) {
  for (int16_t row = 1; row <= 25; ++row)
    for (int16_t col = 1; col <= 80; ++col) ConsolePutCell(row, col, '.', 0x12);
  DrawBigText("ERROR!", {.fill = "#", .row = 8, .column = 20, .attribute = 207});
  int drawn = 0;
  for (int16_t row = 1; row <= 25; ++row) {
    for (int16_t col = 1; col <= 80; ++col) {
      uint16_t cell = ConsoleCell(row, col);
      // Six letters of eight columns from column 20 end at 20 + 48 - 1 = 67, and eight pixel rows
      // from row 8 end at 15.
      bool inside = row >= 8 && row <= 15 && col >= 20 && col <= 67;
      if (cell == 0xCF23) {
        ASSERT_TRUE(inside) << row << "," << col;
        ++drawn;
      } else {
        ASSERT_EQ(cell, 0x122E) << row << "," << col;
      }
    }
  }
  EXPECT_GT(drawn, 100);
  // The top bar of the E is seven pixels wide; the bottom pixel row is empty.
  for (int16_t col = 20; col <= 26; ++col) EXPECT_EQ(ConsoleCell(8, col), 0xCF23);
  EXPECT_EQ(ConsoleCell(8, 27), 0x122E);
  for (int16_t col = 20; col <= 67; ++col) EXPECT_EQ(ConsoleCell(15, col), 0x122E);
}

TEST_F(DrawBigTextTest, FullBlockWhenNoFillAndNothingForEmptyText) {
  DrawBigText("", {.fill = "#", .row = 1, .column = 1, .attribute = 7});
  for (int16_t col = 1; col <= 80; ++col) EXPECT_EQ(ConsoleCell(1, col), 0x0720);
  // The top row, 78, is 01111000 in bits and sets columns 2 to 5; the second, 30, is 00110000 and
  // sets columns 3 and 4.
  DrawBigText("I", {.fill = "", .row = 1, .column = 1, .attribute = 0x0E});  // I: 78 30 30 30 30 30 78 00
  EXPECT_EQ(ConsoleCell(1, 2), 0x0EDB);
  EXPECT_EQ(ConsoleCell(1, 1), 0x0720);
  EXPECT_EQ(ConsoleCell(2, 3), 0x0EDB);
  EXPECT_EQ(ConsoleCell(2, 2), 0x0720);
}

TEST_F(DrawBigTextTest, TextBeyondTheScreenIsCut) {
  // Twelve letters need 96 columns, and rows 20 to 27, so both the right and the bottom edge cut.
  DrawBigText("WWWWWWWWWWWW", {.fill = "#", .row = 20, .column = 1, .attribute = 7});
  EXPECT_EQ(ConsoleCell(25, 1), 0x0723);
}

using LocalBackspaceTest = BiosTest;

TEST_F(LocalBackspaceTest, BlanksTheCellBehindTheCursor) {
  struct Row {
    const char* name;
    int16_t row, col;       // cursor before
    int16_t cellRow, cellCol;
  } rows[] = {
      {"inside a row", 5, 10, 5, 9},
      {"column 1 goes to the previous row", 5, 1, 4, 80},
      {"1,1 stays", 1, 1, 1, 1},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.name);
    ResetFakePlatform();
    for (int16_t row = 1; row <= 6; ++row)
      for (int16_t col = 1; col <= 80; ++col) ConsolePutCell(row, col, 'x', 0x0F);
    ConsoleSetCursor(r.row, r.col);
    const auto [row, col] = LocalBackspace();
    EXPECT_EQ(row, r.cellRow);
    EXPECT_EQ(col, r.cellCol);
    EXPECT_EQ(ConsoleCell(row, col) & 0xFF, ' ');
    // The cell the cursor left keeps its x; at 1,1 that cell and the blanked one are the same.
    EXPECT_EQ(ConsoleCell(r.row, r.col) & 0xFF, r.row == 1 && r.col == 1 ? ' ' : 'x');
  }
}

TEST_F(LocalBackspaceTest, AfterTheLastColumnBlanksIt) {
  // From column 78 the c lands in column 80 with the wrap still pending, so the backspace must
  // blank that cell and not column 79.
  ConsoleWrite("\x1B[3;78fabc");
  const auto [row, col] = LocalBackspace();
  EXPECT_EQ(row, 3);
  EXPECT_EQ(col, 80);
  EXPECT_EQ(LocalScreenRowText(3).substr(77), "ab ");
  EXPECT_EQ(LocalScreenRowText(4), std::string(80, ' '));
}

TEST_F(BiosTest, CopyScreenCellsTakesAllRowsInOrder) {
  ConsolePutCell(1, 1, 'a', 0x01);
  ConsolePutCell(2, 1, 'b', 0x02);
  // The last cell has index 24 * 80 + 79 = 1999.
  ConsolePutCell(25, 80, 'z', 0x7F);
  uint16_t cells[2000] = {};
  CopyScreenCells(cells);
  EXPECT_EQ(cells[0], 0x0161);
  EXPECT_EQ(cells[80], 0x0262);
  EXPECT_EQ(cells[1999], 0x7F7A);
  EXPECT_EQ(cells[1], 0x0720);
}

}  // namespace

}  // namespace klinkum
