/*
 * Drives the console with byte strings and single calls, then reads back cells, cursor, window and
 * colour through 1-based rows and columns. All of that state sits in one shared screen, so the
 * fixture resets the fake platform before each of its tests, and table loops reset it again per
 * case. Several tests rely on the default window, rows 1 to 23: a mark placed in row 24 shows
 * whether scrolling or clearing went past it.
 */
#include "platform/local_screen.h"

#include <gtest/gtest.h>

#include <vector>

#include "platform/console.h"
#include "platform/fake/fake_platform.h"

namespace klinkum {

namespace {

class LocalScreenTest : public ::testing::Test {
 protected:
  void SetUp() override { ResetFakePlatform(); }
};

struct CellCheck {
  int16_t row, col;
  uint8_t character, attribute;
};

// One stream and what it must leave behind. The stream comes in pieces so that a case can cut an
// escape sequence anywhere, even right after the ESC.
struct WriteCase {
  const char* name;
  std::vector<std::string> writes;  // separate ConsoleWrite calls
  std::vector<CellCheck> cells;
  int16_t row, col;                 // cursor afterwards
};

// A cell packs the attribute above the character: 0x1EDB is character 0xDB in attribute 0x1E.
uint8_t CharAt(int16_t row, int16_t col) { return ConsoleCell(row, col) & 0xFF; }
uint8_t AttrAt(int16_t row, int16_t col) { return ConsoleCell(row, col) >> 8; }

using ConsoleWriteTest = LocalScreenTest;

TEST_F(ConsoleWriteTest, InterpretsByteStreams) {
  // Attributes hold the background in the high nibble and the foreground in the low one. ANSI and
  // PC number red and blue the other way round, so 31;44 (red on blue) becomes 4 on 1, 0x14. Bold
  // adds 0x08 and blink 0x80: 1;37;41 gives 0x4F, and a later 5 keeps the bold and makes it 0xCF.
  const WriteCase cases[] = {
      {"plain text in the current colour", {"Hi"}, {{1, 1, 'H', 0x0F}, {1, 2, 'i', 0x0F}}, 1, 3},
      {"position with f", {"\x1B[5;10fX"}, {{5, 10, 'X', 0x0F}}, 5, 11},
      {"position with H, defaults", {"\x1B[3;4H\x1B[HY"}, {{1, 1, 'Y', 0x0F}}, 1, 2},
      {"position clamped", {"\x1B[99;99fZ"}, {{25, 80, 'Z', 0x0F}}, 25, 80},
      {"combined colour", {"\x1B[1;32;40mA"}, {{1, 1, 'A', 0x0A}}, 1, 2},
      {"dark colour on a background", {"\x1B[0;31;44mB"}, {{1, 1, 'B', 0x14}}, 1, 2},
      {"bright blink", {"\x1B[1;37;41m\x1B[5;37;41mC"}, {{1, 1, 'C', 0xCF}}, 1, 2},
      {"reset gives light grey", {"\x1B[1;33m\x1B[0mD"}, {{1, 1, 'D', 0x07}}, 1, 2},
      {"empty m resets", {"\x1B[1;36m\x1B[mE"}, {{1, 1, 'E', 0x07}}, 1, 2},
      {"sequence split across writes",
       {"\x1B", "[", "1;3", "4m", "\x1B[2", ";2fF"}, {{2, 2, 'F', 0x09}}, 2, 3},
      {"CP437 high bytes and control glyphs", {"\xDB\xB0\x18"},
       {{1, 1, 0xDB, 0x0F}, {1, 2, 0xB0, 0x0F}, {1, 3, 0x18, 0x0F}}, 1, 4},
      {"CR LF", {"ab\r\ncd"}, {{2, 1, 'c', 0x0F}, {1, 1, 'a', 0x0F}}, 2, 3},
      {"BS moves back without erasing", {"abc\b\bX"},
       {{1, 1, 'a', 0x0F}, {1, 2, 'X', 0x0F}, {1, 3, 'c', 0x0F}}, 1, 3},
      {"BS stops at column 1", {"\b\bQ"}, {{1, 1, 'Q', 0x0F}}, 1, 2},
      {"erase to end of line in the current colour", {"abcdef\x1B[1;3f\x1B[0;44m\x1B[0K"},
       {{1, 2, 'b', 0x0F}, {1, 3, ' ', 0x17}, {1, 80, ' ', 0x17}}, 1, 3},
      {"K without a number erases too", {"abcdef\x1B[1;4f\x1B[K"},
       {{1, 3, 'c', 0x0F}, {1, 4, ' ', 0x0F}}, 1, 4},
      {"unknown sequence swallowed", {"\x1B[?25lG"}, {{1, 1, 'G', 0x0F}}, 1, 2},
      {"ESC without bracket drops the ESC", {"\x1B" "7H"}, {{1, 1, '7', 0x0F}, {1, 2, 'H', 0x0F}}, 1, 3},
      {"column 80 leaves the wrap pending", {"\x1B[4;79fxy"}, {{4, 79, 'x', 0x0F}, {4, 80, 'y', 0x0F}}, 4, 80},
      {"next character wraps", {"\x1B[4;80fxy"}, {{4, 80, 'x', 0x0F}, {5, 1, 'y', 0x0F}}, 5, 2},
      {"CR LF after a full line is one line", {"\x1B[4;80fx\r\nz"}, {{5, 1, 'z', 0x0F}}, 5, 2},
      {"tab to the next stop", {"a\tb"}, {{1, 9, 'b', 0x0F}}, 1, 10},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // SetUp runs once for the whole table; without this, colour and cursor would leak into the
    // next case.
    ResetFakePlatform();
    for (const auto& w : c.writes) ConsoleWrite(w);
    for (const auto& cell : c.cells) {
      SCOPED_TRACE(testing::Message() << "cell " << cell.row << "," << cell.col);
      EXPECT_EQ(CharAt(cell.row, cell.col), cell.character);
      EXPECT_EQ(AttrAt(cell.row, cell.col), cell.attribute);
    }
    EXPECT_EQ(ConsoleCursorRow(), c.row);
    EXPECT_EQ(ConsoleCursorCol(), c.col);
    // Every case completes its sequences, so bytes still held here would swallow the start of the
    // next write.
    EXPECT_TRUE(TheLocalScreen().Pending.empty());
  }
}

// The line feed on row 23 moves "second" from row 2 to 1 and "last" from row 23 to 22, and blanks
// row 23. Row 24 lies below the window and must stay.
TEST_F(ConsoleWriteTest, LineFeedScrollsOnlyTheWindow) {
  ConsolePutCell(24, 1, 'S', 0x70);
  ConsoleWrite("\x1B[1;1ftop\x1B[2;1fsecond\x1B[23;1flast\n");
  EXPECT_EQ(LocalScreenRowText(1).substr(0, 6), "second");
  EXPECT_EQ(LocalScreenRowText(22).substr(0, 4), "last");
  EXPECT_EQ(LocalScreenRowText(23), std::string(80, ' '));
  EXPECT_EQ(CharAt(24, 1), 'S');
  EXPECT_EQ(ConsoleCursorRow(), 23);
  EXPECT_EQ(ConsoleCursorCol(), 5);  // LF keeps the column
}

// The x fills column 80 and only leaves a wrap pending. The y carries it out: the window scrolls,
// x ends up in row 22, y starts row 23, and the A of row 1 is gone.
TEST_F(ConsoleWriteTest, WrapOnTheWindowsLastRowScrolls) {
  ConsoleWrite("\x1B[1;1fA\x1B[23;80fxy");
  EXPECT_EQ(CharAt(22, 80), 'x');
  EXPECT_EQ(CharAt(23, 1), 'y');
  EXPECT_EQ(CharAt(1, 1), ' ');
}

// The 80th character lands in the last cell of the screen with its wrap still pending, so "Top"
// survives until something more is written.
TEST_F(ConsoleWriteTest, FillingTheBottomRowOfAFullWindowDoesNotScroll) {
  ConsoleSetWindow(1, 25);
  ConsoleWrite("\x1B[1;1fTop\x1B[25;1f" + std::string(80, '='));
  EXPECT_EQ(LocalScreenRowText(1).substr(0, 3), "Top");
  EXPECT_EQ(LocalScreenRowText(25), std::string(80, '='));
}

TEST_F(ConsoleWriteTest, ClearSequencesClearTheWindowAndHome) {
  // Both forms must act alike: fill the window in the current colour, here 0x17 after 0;44, and
  // home the cursor.
  for (const char* clear : {"\x1B[2J", "\x0C"}) {
    SCOPED_TRACE(clear[0] == 12 ? "FF" : "ESC[2J");
    ResetFakePlatform();
    ConsolePutCell(24, 5, 'S', 0x70);
    ConsoleWrite("\x1B[10;10fabc\x1B[0;44m");
    ConsoleWrite(clear);
    EXPECT_EQ(CharAt(10, 10), ' ');
    EXPECT_EQ(AttrAt(10, 10), 0x17);
    EXPECT_EQ(CharAt(24, 5), 'S');
    EXPECT_EQ(ConsoleCursorRow(), 1);
    EXPECT_EQ(ConsoleCursorCol(), 1);
  }
}

TEST_F(ConsoleWriteTest, BellSoundsTheSpeaker) {
  // The literal is split because \x07b would be read as the single hex escape 0x7B.
  ConsoleWrite("a\x07" "b");
  EXPECT_EQ(Keyboard.Beeps, 1);
  EXPECT_EQ(LocalScreenRowText(1).substr(0, 3), "ab ");
}

TEST_F(ConsoleWriteTest, OverlongSequenceIsDropped) {
  ConsoleWrite("\x1B[" + std::string(100, '1') + "Q");
  EXPECT_TRUE(TheLocalScreen().Pending.empty());
  EXPECT_EQ(ConsoleCursorRow(), 1);
}

// Runs without the fixture, so ResetLocalScreen alone has to undo the setup: moved cursor,
// full-height window, hidden cursor and a sequence cut off after its bracket. Blank cells get
// attribute 0x07, while new text is written in 0x0F.
TEST(ResetLocalScreen, BlankLightGreyHomeWindowAndColour) {
  ConsoleWrite("\x1B[5;5fjunk\x1B[");
  ConsoleSetWindow(1, 25);
  ConsoleShowCursor(false);
  ResetLocalScreen();
  EXPECT_EQ(ConsoleCell(5, 5), 0x0720);
  EXPECT_EQ(ConsoleCell(25, 80), 0x0720);
  EXPECT_EQ(ConsoleCursorRow(), 1);
  EXPECT_EQ(ConsoleCursorCol(), 1);
  EXPECT_TRUE(TheLocalScreen().CursorVisible);
  EXPECT_EQ(TheLocalScreen().WindowTop, 1);
  EXPECT_EQ(TheLocalScreen().WindowBottom, 23);
  EXPECT_EQ(TheLocalScreen().Attribute, 0x0F);
  EXPECT_TRUE(TheLocalScreen().Pending.empty());
}

TEST_F(LocalScreenTest, ColourClearAndCells) {
  // Foreground 31 is 15 plus 16 for blink: 0x80 + 4 * 16 + 15 = 207.
  ConsoleSetColor(31, 4);
  EXPECT_EQ(TheLocalScreen().Attribute, 207);
  ConsoleSetColor(0, 7);
  ConsoleSetWindow(3, 5);
  // Only rows 3 to 5 take the new colour, 0x70 with a blank, and home is the top of the window,
  // not row 1.
  ConsoleClear();
  EXPECT_EQ(ConsoleCell(3, 1), 0x7020);
  EXPECT_EQ(ConsoleCell(5, 80), 0x7020);
  EXPECT_EQ(ConsoleCell(2, 1), 0x0720);
  EXPECT_EQ(ConsoleCell(6, 1), 0x0720);
  EXPECT_EQ(ConsoleCursorRow(), 3);
  EXPECT_EQ(ConsoleCursorCol(), 1);

  ConsolePutCell(25, 80, 0xDB, 0x1E);
  EXPECT_EQ(ConsoleCell(25, 80), 0x1EDB);
  ConsolePutCell(26, 1, 'x', 7);  // off the screen: ignored
  ConsolePutCell(1, 0, 'x', 7);
  // Reading off the screen gives 0, which no blank cell holds, since blanks are 0x20 in the low
  // byte.
  EXPECT_EQ(ConsoleCell(26, 1), 0);
  EXPECT_EQ(ConsoleCursorRow(), 3);
}

// Row 0 and column 100 clamp to 1 and 80. The x written there leaves a wrap pending; setting the
// cursor to the same cell cancels it, so y replaces x instead of starting row 2.
TEST_F(LocalScreenTest, SetCursorClampsAndCancelsWrap) {
  ConsoleSetCursor(0, 100);
  EXPECT_EQ(ConsoleCursorRow(), 1);
  EXPECT_EQ(ConsoleCursorCol(), 80);
  ConsoleWrite("x");
  ConsoleSetCursor(1, 80);
  ConsoleWrite("y");
  EXPECT_EQ(CharAt(1, 80), 'y');
  EXPECT_EQ(CharAt(2, 1), ' ');
}

}  // namespace

}  // namespace klinkum
