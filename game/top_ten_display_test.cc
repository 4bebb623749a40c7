#include "game/top_ten_display.h"

#include <gtest/gtest.h>

#include "game/game_state.h"
#include "game/game_test_fixture.h"
#include "game/top_ten.h"
#include "platform/fake/fake_platform.h"

namespace klinkum::game {

class ShowTopTenTest : public GameTest {
 protected:
  void SetUp() override {
    GameTest::SetUp();
    StartRemoteCaller();
    TheCaller().AnsiOn = true;
    TheCaller().ColorOn = true;
  }

  // Rows and columns count from 1, the cell array from 0. The colour is the cell's high byte, and
  // its low four bits are the foreground: 0x1E41 gives 14.
  static int16_t Foreground(int16_t row, int16_t column) {
    return TheLocalScreen().Cells[row - 1][column - 1] >> 8 & 0x0F;
  }
  // On a blank row the search gives npos, and npos + 1 wraps to 0, so the whole text is erased.
  static std::string Trimmed(int16_t row) {
    std::string text = LocalScreenRowText(row);
    return text.erase(text.find_last_not_of(' ') + 1);
  }
};

TEST_F(ShowTopTenTest, ShowsTheFourteenLinesInTheirColours) {
  Spit("Klinkum.BUL", Slurp(TestData("small.BUL")));
  Spit("Klinkum.BLT", Slurp(TestData("small.BLT")));
  CallerTypes("\r");
  ShowTopTen(call, "N");
  EXPECT_EQ(Trimmed(1), std::string(29, ' ') + "Klinkum Top Ten Scores");
  EXPECT_EQ(Trimmed(4), std::string(10, ' ') + " 1. Ada Lovelace" + std::string(30, ' ') +
                            "        87");
  EXPECT_EQ(Trimmed(14), std::string(79, '='));
  struct Row {
    int16_t row;
    int16_t colour;
  } rows[] = {{1, 15}, {2, 10}, {3, 14}, {4, 12}, {5, 11}, {13, 11}, {14, 14}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.row);
    EXPECT_EQ(Foreground(row.row, 40), row.colour);
  }
  EXPECT_TRUE(Line.Incoming.empty());  // waited for Enter
}

TEST_F(ShowTopTenTest, ShowsTheBulletinLineOneNames) {
  std::filesystem::create_directories("bbs/blt");
  std::string moved = Slurp(TestData("small.BLT"));
  moved.replace(moved.find("Ada"), 3, "Eve");
  Spit("bbs/blt/Klinkum.BLT", moved);
  Spit("Klinkum.BLT", Slurp(TestData("small.BLT")));
  CallerTypes("\r");
  Spit("Klinkum.BUL", "bbs\\blt\\KLINKUM.BLT\r\n" + Slurp(TestData("small.BUL")).substr(13));
  ShowTopTen(call, "N");
  EXPECT_EQ(CurrentGame().BulletinPath, "bbs\\blt\\KLINKUM.BLT");
  EXPECT_NE(Trimmed(4).find("Eve Lovelace"), std::string::npos) << Trimmed(4);
}

TEST_F(ShowTopTenTest, DeletesADamagedScoreFileAndSaysSorry) {
  // Nine bytes, one below the length of 10 from which a score file is read.
  Spit("Klinkum.BUL", "123456789");
  CallerTypes("\r");
  ShowTopTen(call, "N");
  EXPECT_FALSE(std::filesystem::exists("Klinkum.BUL"));
  EXPECT_EQ(Trimmed(3), std::string(20, ' ') + "Sorry, couldn't find the Top Ten List!");
  EXPECT_EQ(TimesSent("Sorry, couldn't find the Top Ten List!\x1b[0m\x07"), 1);
}

TEST_F(ShowTopTenTest, UsesTheBulletinOfThisRunWithoutScoreFile) {
  Spit("Other.BLT", Slurp(TestData("small.BLT")));
  CurrentGame().BulletinPath = "Other.BLT";
  CallerTypes("\r");
  ShowTopTen(call, "N");
  EXPECT_EQ(Trimmed(1), std::string(29, ' ') + "Klinkum Top Ten Scores");
}

}  // namespace klinkum::game
