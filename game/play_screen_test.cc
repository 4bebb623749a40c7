/*
 * Tests the play screen on two levels. Plain tests compare the functions that compute a text, a
 * column or a force with tables of worked cases. The fixture's tests then draw on the fake
 * platform's local screen and read its rows back, or take the bytes the caller's line was sent,
 * which can be replayed on that same screen to see what the caller would. Because the replay
 * resets the screen, a test has to read what the game drew before it replays anything.
 */
#include "game/play_screen.h"

#include <gtest/gtest.h>

#include <vector>

#include "dropfiles/caller_record.h"
#include "game/game_test_fixture.h"
#include "game/throw_model.h"
#include "platform/console.h"
#include "platform/fake/fake_platform.h"

namespace klinkum::game {

// The halving is integer division, so neighbours share a bar: 40 / 2 - 10 and 41 / 2 - 10 both
// give 10 blocks. At 23 it is 11 - 10, a single block; at 74 it is 37 - 10, so 27.
TEST(PowerBar, BlocksEachSideGrowWithTheDistanceFromTwenty) {
  struct Row {
    int16_t total;
    int blocks;
  } rows[] = {{23, 1}, {30, 5}, {40, 10}, {41, 10}, {56, 18}, {57, 18}, {74, 27}};
  const Call call;  // the kit as a program starts: no door name yet, the mark says K
  for (const Row& row : rows) {
    SCOPED_TRACE(row.total);
    std::string blocks(row.blocks, '\xDB');
    EXPECT_EQ(PowerBar(call, row.total), blocks + " Throwing " + blocks + " \xDB\xDBK\xDB\xDB");
  }
}

// The column is total + 2 + step and is not limited here: 74 ends at 81, one past the edge.
// Cutting a text to the screen is left to the drawing code.
TEST(FlightColumn, OneColumnRightPerRow) {
  struct Row {
    int16_t total;
    int16_t first;
    int16_t last;
  } rows[] = {{23, 25, 30}, {45, 47, 52}, {56, 58, 63}, {74, 76, 81}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.total);
    EXPECT_EQ(FlightColumn(row.total, 0), row.first);
    EXPECT_EQ(FlightColumn(row.total, 5), row.last);
    for (int16_t step = 1; step <= 5; step++)
      EXPECT_EQ(FlightColumn(row.total, step), FlightColumn(row.total, step - 1) + 1);
  }
}

// A half goes to the even neighbour, so 24.5 gives 24 but 25.5 gives 26. Valid only means that the
// number fits 16 bits: "abc", 19 and 51 are valid here, and it is AskForce that turns them down
// for lying outside 20 to 50. It also takes -1 as nobody having answered.
TEST(ForceValue, LeadingNumberRoundedHalfToEven) {
  struct Row {
    const char* answer;
    int16_t value;
    bool valid;
  } rows[] = {
      {"25", 25, true},     {" 3 0", 30, true},   {"30abc", 30, true},  {"abc", 0, true},
      {"", 0, true},        {"24.5", 24, true},   {"25.5", 26, true},   {"49.6", 50, true},
      {"-1", -1, true},     {"19", 19, true},     {"51", 51, true},     {"2e1", 20, true},
      {"100000", 0, false}, {"-40000", 0, false}, {"32767", 32767, true},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.answer);
    // Starts as the opposite of what is expected, so a ForceValue that never set it would fail.
    bool valid = !row.valid;
    EXPECT_EQ(ForceValue(row.answer, valid), row.value);
    EXPECT_EQ(valid, row.valid);
  }
}

class PlayScreenTest : public GameTest {
 protected:
  // A remote colour caller whose line has carried nothing yet.
  void CallerOnTheLine() {
    StartRemoteCaller();
    TheCaller().AnsiOn = true;
    TheCaller().ColorOn = true;
    // Cleared last, so whatever setting up the caller sent stays out of the bytes a test compares.
    Line.Sent.clear();
  }

  // What one throw of `total` sends, from the ground line to the tidied
  // lower half.
  std::string ThrowBytes(int16_t total) {
    // Only what is sent from here on is returned, so a test can make several throws without
    // emptying the line in between.
    size_t start = Line.Sent.size();
    ThrowAnimation(call, total);
    ShowThrowResult(PointsForTotal(total), total);
    return Line.Sent.substr(start);
  }
};

TEST_F(PlayScreenTest, PanelAndGroundLineHaveTheirColumns) {
  const std::string* rows = PanelRows();
  for (int i = 0; i < 9; i++) {
    SCOPED_TRACE(i + 2);
    EXPECT_EQ(rows[i].size(), 79u);
  }
  // String indexes count from 0 and screen columns from 1: index 59 is column 60.
  EXPECT_EQ(rows[0].substr(4, 25), "[ Klinkum Player's Name ]");
  EXPECT_EQ(rows[0][59], '\xCB');
  EXPECT_EQ(rows[0].substr(63, 8), "[ Time ]");
  EXPECT_EQ(rows[2].substr(60, 18), "    Minutes Left  ");
  EXPECT_EQ(rows[4][32], '\xCB');
  EXPECT_EQ(rows[4][59], '\xCA');
  EXPECT_EQ(rows[4][65], '\xCB');
  EXPECT_EQ(rows[5].substr(33, 32), "  Accumulated High Score:       ");
  EXPECT_EQ(rows[7].substr(66, 12), "  Left:     ");
  EXPECT_EQ(rows[8][32], '\xCA');
  EXPECT_EQ(rows[8][65], '\xCA');

  std::string ground = GroundLine();
  ASSERT_EQ(ground.size(), 80u);
  EXPECT_EQ(ground.substr(kHoleColumn - 1, 9), "\\_______/");
  // The first character that is no shade must be the hole's edge, which ties the text of the
  // ground line to kHoleColumn.
  EXPECT_EQ(ground.find_first_not_of('\xB0'), static_cast<size_t>(kHoleColumn - 1));
}

namespace {

std::string Blanks(int count) { return std::string(count, ' '); }

}  // namespace

// A count too long for its columns would run over "Minutes Left".
TEST_F(PlayScreenTest, MinutesLeftKeepToTheirColumns) {
  // The field starts at column 61 and the word at column 65, which leaves four columns. 1500 is
  // held to 999 and shown as " 999"; -4000 becomes "-999", the sign taking the place of the blank.
  struct Row {
    int32_t minutes;
    std::string shown;  // row 4 from column 61
  } rows[] = {
      {0, " 0  Minutes Left  "},       {7, " 7  Minutes Left  "},
      {60, " 60 Minutes Left  "},      {999, " 999Minutes Left  "},
      {1000, " 999Minutes Left  "},    {1500, " 999Minutes Left  "},
      {2880, " 999Minutes Left  "},    {32767, " 999Minutes Left  "},
      {-5, "-5  Minutes Left  "},      {-4000, "-999Minutes Left  "},
  };
  CallerOnTheLine();
  for (const Row& row : rows) {
    SCOPED_TRACE(row.minutes);
    ResetLocalScreen();
    DrawPlayScreen();
    TheCaller().MinutesLeftNow = static_cast<int16_t>(row.minutes);
    BlankFields();
    ShowFields(call);
    EXPECT_EQ(LocalScreenRowText(4).substr(60, 18), row.shown);
  }
}

TEST_F(PlayScreenTest, ThrowAnimationLeavesTheSplatOverTheLastMark) {
  ThrowAnimation(call, 45);
  EXPECT_EQ(LocalScreenRowText(kGroundRow), GroundLine());
  for (int16_t row = kPowerRow; row < kFlightRow + 5; row++) {
    SCOPED_TRACE(row);
    EXPECT_EQ(LocalScreenRowText(row), Blanks(80));
  }
  // The last mark starts at column 45 + 2 + 5 = 52. The splat starts there too and is seven wide
  // against the mark's five, so it covers the mark without a clear.
  EXPECT_EQ(LocalScreenRowText(20), Blanks(51) + "\\SPLAT/" + Blanks(22));
}

// The last mark of 56 lands on column 63, the hole's first, and five blanks wipe it from row 20.
// "\PLOOP/" then fills columns 64 to 70, inside the hole's own edges at 63 and 71, hence the
// doubled slashes.
TEST_F(PlayScreenTest, ThrowAnimationDropsAnExactThrowIntoTheHole) {
  ThrowAnimation(call, 56);
  EXPECT_EQ(LocalScreenRowText(20), Blanks(80));
  EXPECT_EQ(LocalScreenRowText(kGroundRow),
            std::string(62, '\xB0') + "\\\\PLOOP//" + std::string(9, '\xB0'));
  // Four points make ShowThrowResult draw the ground line again, which removes the "\PLOOP/".
  ShowThrowResult(4, 56);
  EXPECT_EQ(LocalScreenRowText(kGroundRow), GroundLine());
  EXPECT_EQ(LocalScreenRowText(22), Blanks(80));
}

TEST_F(PlayScreenTest, ThrowAnimationClearsALongThrowToTheEdge) {
  // The first mark covers columns 76 to 80, and its clear, 74 + 8 = 82 columns, is held to 80.
  ThrowAnimation(call, 74);
  EXPECT_EQ(LocalScreenRowText(kFlightRow), Blanks(80));
}

TEST_F(PlayScreenTest, ShowThrowResultTidiesTheLowerHalf) {
  ThrowAnimation(call, 60);
  ShowThrowResult(1, 60);
  EXPECT_EQ(LocalScreenRowText(20), Blanks(80));
  EXPECT_EQ(LocalScreenRowText(22), Blanks(80));
}

// Recorded from throws that stay left of column 79: none of their bytes may
// change.
TEST_F(PlayScreenTest, ThrowsWithinTheScreenSendTheirRecordedBytes) {
  CallerOnTheLine();
  // 65 is the longest throw here: its splat ends at column 78, so the 78 blanks that tidy row 20
  // still suffice.
  for (int16_t total : {23, 45, 56, 62, 65}) {
    SCOPED_TRACE(total);
    EXPECT_EQ(ThrowBytes(total), Slurp(TestData("throw" + std::to_string(total) + ".ans")));
  }
}

namespace {

// Rows 14 to 22 of the local screen.
std::vector<std::string> LowerHalf() {
  std::vector<std::string> rows;
  // Row r is found at index r - kPowerRow, which the expected rows below rely on.
  for (int16_t row = kPowerRow; row <= 22; row++) rows.push_back(LocalScreenRowText(row));
  return rows;
}

// Rows 14 to 22 of a blank terminal that was sent `bytes`; it wraps at the
// edge as the caller's would.
std::vector<std::string> CallerLowerHalf(const std::string& bytes) {
  // This wipes what the game itself drew, so call LowerHalf for the local screen first.
  ResetLocalScreen();
  ConsoleWrite(bytes);
  return LowerHalf();
}

// The lower half between throws: all blank but the ground line.
std::vector<std::string> BetweenThrows() {
  std::vector<std::string> rows(9, Blanks(80));
  rows[kGroundRow - kPowerRow] = GroundLine();
  return rows;
}

}  // namespace

TEST_F(PlayScreenTest, EveryThrowLeavesOnlyTheGroundLineOnBothScreens) {
  CallerOnTheLine();
  for (int16_t total = 23; total <= 74; total++) {
    SCOPED_TRACE(total);
    // Without the reset, this throw would be drawn over the replay of the one before.
    ResetLocalScreen();
    std::string sent = ThrowBytes(total);
    EXPECT_EQ(LowerHalf(), BetweenThrows());
    EXPECT_EQ(CallerLowerHalf(sent), BetweenThrows());
  }
}

TEST_F(PlayScreenTest, SplatStopsAtTheRightEdgeAndNothingWraps) {
  // A text keeps 81 - column characters: 69 lands on column 76 and shows five, "\SPLA". A wrapped
  // rest would turn up at the start of the ground line, which is compared as well.
  struct Row {
    int16_t total;
    std::string landingRow;  // row 20 once the washer has landed
  } rows[] = {
      {45, Blanks(51) + "\\SPLAT/" + Blanks(22)},
      {65, Blanks(71) + "\\SPLAT/" + Blanks(2)},
      {66, Blanks(72) + "\\SPLAT/" + Blanks(1)},
      {67, Blanks(73) + "\\SPLAT/"},
      {68, Blanks(74) + "\\SPLAT"},
      {69, Blanks(75) + "\\SPLA"},
      {70, Blanks(76) + "\\SPL"},
      {73, Blanks(79) + "\\"},
      {74, Blanks(79) + "\\"},  // its column 81 becomes 80
  };
  CallerOnTheLine();
  for (const Row& row : rows) {
    SCOPED_TRACE(row.total);
    ResetLocalScreen();
    size_t start = Line.Sent.size();
    // Only the animation runs, since ShowThrowResult would blank the landing row.
    ThrowAnimation(call, row.total);
    std::vector<std::string> expected(9, Blanks(80));
    expected[20 - kPowerRow] = row.landingRow;
    expected[kGroundRow - kPowerRow] = GroundLine();
    EXPECT_EQ(LowerHalf(), expected);
    EXPECT_EQ(CallerLowerHalf(Line.Sent.substr(start)), expected);
  }
}

// Long throws send less of their texts and clear more columns; throws up to
// 65 keep their bytes (see the recorded ones).
TEST_F(PlayScreenTest, LongThrowsSendTheirTextsCutAndClearsWidened) {
  const std::string mark = "\xDB\xDBK\xDB\xDB";
  // Row 20 is blanked to column 78 or to the splat's end if that is further: 66 lands on 73 and
  // ends at 79. The power bar is twice its blocks plus 16 characters long, and its clear is at
  // least 66: 71 has 25 blocks and just fits, 72 has 26 and needs 68.
  struct Row {
    int16_t total;
    std::string lastMark;  // the mark as sent on row 20
    std::string splat;     // as sent
    int rowTwentyBlanks;   // the blanks that tidy row 20
    int powerBlanks;       // the clear of the power bar's row
  } rows[] = {
      {65, "\x1b[20;72f\x1b[1;31;40m" + mark, "\x1b[20;72f\x1b[1;31;40m\\SPLAT/", 78, 66},
      {66, "\x1b[20;73f\x1b[1;31;40m" + mark, "\x1b[20;73f\x1b[1;31;40m\\SPLAT/", 79, 66},
      {67, "\x1b[20;74f\x1b[1;31;40m" + mark, "\x1b[20;74f\x1b[1;31;40m\\SPLAT/", 80, 66},
      {68, "\x1b[20;75f\x1b[1;31;40m" + mark, "\x1b[20;75f\x1b[1;31;40m\\SPLAT", 80, 66},
      {69, "\x1b[20;76f\x1b[1;31;40m" + mark, "\x1b[20;76f\x1b[1;31;40m\\SPLA", 80, 66},
      {70, "\x1b[20;77f\x1b[1;31;40m\xDB\xDBK\xDB", "\x1b[20;77f\x1b[1;31;40m\\SPL", 80, 66},
      {71, "\x1b[20;78f\x1b[1;31;40m\xDB\xDBK", "\x1b[20;78f\x1b[1;31;40m\\SP", 80, 66},
      {72, "\x1b[20;79f\x1b[1;31;40m\xDB\xDB", "\x1b[20;79f\x1b[1;31;40m\\S", 80, 68},
      {73, "\x1b[20;80f\x1b[1;31;40m\xDB", "\x1b[20;80f\x1b[1;31;40m\\", 80, 68},
      {74, "\x1b[20;80f\x1b[1;31;40m\xDB", "\x1b[20;80f\x1b[1;31;40m\\", 80, 70},
  };
  CallerOnTheLine();
  for (const Row& row : rows) {
    SCOPED_TRACE(row.total);
    std::string sent = ThrowBytes(row.total);
    // The colour reset straight after the text proves where it was cut; a longer text would have
    // more characters before it.
    EXPECT_NE(sent.find(row.lastMark + "\x1b[0m\r\n"), std::string::npos);
    EXPECT_NE(sent.find(row.splat + "\x1b[0m\r\n"), std::string::npos);
    EXPECT_NE(sent.find("\x1b[20;1f\x1b[1;31;40m" + Blanks(row.rowTwentyBlanks) + "\x1b[0m\r\n"),
              std::string::npos);
    // The codes on both sides of the blanks pin their exact number, so a clear that is too wide
    // fails too.
    EXPECT_NE(sent.find("\x1b[14;1f\x1b[0;30;40m\x1b[0m\x1b[1;37;40m" + Blanks(row.powerBlanks) +
                        "\x1b[14;1f"),
              std::string::npos);
  }
}

}  // namespace klinkum::game
