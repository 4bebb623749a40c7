#include "game/play_screen.h"

#include <gtest/gtest.h>

#include "dropfiles/caller_record.h"
#include "game/game_test_fixture.h"
#include "game/throw_model.h"
#include "platform/fake/fake_platform.h"
#include "platform/local_screen.h"

TEST(PowerBar, BlocksEachSideGrowWithTheDistanceFromTwenty) {
  struct Row {
    int16_t total;
    int blocks;
  } rows[] = {{23, 1}, {30, 5}, {40, 10}, {41, 10}, {56, 18}, {57, 18}, {74, 27}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.total);
    std::string blocks(row.blocks, '\xDB');
    EXPECT_EQ(PowerBar(row.total), blocks + " Throwing " + blocks + " \xDB\xDBK\xDB\xDB");
  }
}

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
    Caller.AnsiOn = true;
    Caller.ColorOn = true;
    Line.Sent.clear();
  }

  // What one throw of `total` sends, from the ground line to the tidied
  // lower half.
  static std::string ThrowBytes(int16_t total) {
    size_t start = Line.Sent.size();
    ThrowAnimation(total);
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
  EXPECT_EQ(ground.find_first_not_of('\xB0'), static_cast<size_t>(kHoleColumn - 1));
}

namespace {

std::string Blanks(int count) { return std::string(count, ' '); }

}  // namespace

TEST_F(PlayScreenTest, ThrowAnimationLeavesTheSplatOverTheLastMark) {
  ThrowAnimation(45);
  EXPECT_EQ(LocalScreenRowText(kGroundRow), GroundLine());
  for (int16_t row = kPowerRow; row < kFlightRow + 5; row++) {
    SCOPED_TRACE(row);
    EXPECT_EQ(LocalScreenRowText(row), Blanks(80));
  }
  EXPECT_EQ(LocalScreenRowText(20), Blanks(51) + "\\SPLAT/" + Blanks(22));
}

TEST_F(PlayScreenTest, ThrowAnimationDropsAnExactThrowIntoTheHole) {
  ThrowAnimation(56);
  EXPECT_EQ(LocalScreenRowText(20), Blanks(80));
  EXPECT_EQ(LocalScreenRowText(kGroundRow),
            std::string(62, '\xB0') + "\\\\PLOOP//" + std::string(9, '\xB0'));
  ShowThrowResult(4, 56);
  EXPECT_EQ(LocalScreenRowText(kGroundRow), GroundLine());
  EXPECT_EQ(LocalScreenRowText(22), Blanks(80));
}

TEST_F(PlayScreenTest, ThrowAnimationClearsALongThrowToTheEdge) {
  ThrowAnimation(74);
  EXPECT_EQ(LocalScreenRowText(kFlightRow), Blanks(80));
}

TEST_F(PlayScreenTest, ShowThrowResultTidiesTheLowerHalf) {
  ThrowAnimation(60);
  ShowThrowResult(1, 60);
  EXPECT_EQ(LocalScreenRowText(20), Blanks(80));
  EXPECT_EQ(LocalScreenRowText(22), Blanks(80));
}

// Recorded from throws that stay left of column 79: none of their bytes may
// change.
TEST_F(PlayScreenTest, ThrowsWithinTheScreenSendTheirRecordedBytes) {
  CallerOnTheLine();
  for (int16_t total : {23, 45, 56, 62, 65}) {
    SCOPED_TRACE(total);
    EXPECT_EQ(ThrowBytes(total), Slurp(TestData("throw" + std::to_string(total) + ".ans")));
  }
}
