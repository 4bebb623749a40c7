#include "game/score_file.h"

#include <gtest/gtest.h>

#include <ctime>

#include "door/door_globals.h"
#include "dropfiles/caller_record.h"
#include "game/game_state.h"
#include "game/game_test_fixture.h"
#include "platform/failure.h"
#include "platform/fake/fake_platform.h"

namespace {

const std::string kFreshFile =
    "Klinkum.BLT\r\n"
    "0,NO NAME\r\n0,NO NAME\r\n0,NO NAME\r\n0,NO NAME\r\n0,NO NAME\r\n"
    "0,NO NAME\r\n0,NO NAME\r\n0,NO NAME\r\n0,NO NAME\r\n0,NO NAME\r\n";

}  // namespace

TEST(RecordScore, NumberBeforeTheFirstComma) {
  struct Row {
    const char* name;
    std::string record;
    int32_t score;
  } rows[] = {
      {"created", "0,NO NAME", 0},
      {"rewritten", " 123 ,Ada Lovelace", 123},
      {"blanks inside", " 1 2 3 ,X", 123},
      {"comma in the name", " 7 ,Smith, Jr", 7},
      {"no number", "abc,X", 0},
      {"too big for 32 bits", "99999999999,X", 2147483647},
      {"largest", " 2147483647 ,X", 2147483647},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(RecordScore(row.record), row.score);
  }
}

class ScoreFileTest : public GameTest {};

TEST_F(ScoreFileTest, ReadTopTenCreatesAMissingFile) {
  ReadTopTen();
  EXPECT_EQ(Slurp("Klinkum.BUL"), kFreshFile);
  EXPECT_EQ(Game.BulletinPath, "Klinkum.BLT");
  for (int place = 1; place <= 10; place++) {
    EXPECT_EQ(Game.TopScores[place], 0);
    EXPECT_EQ(Game.TopNames[place], "NO NAME");
  }
}

TEST_F(ScoreFileTest, ReadTopTenReadsARewrittenFile) {
  Spit("KLINKUM.BUL", Slurp(TestData("small.BUL")));
  ReadTopTen();
  EXPECT_EQ(Game.BulletinPath, "Klinkum.BLT");
  EXPECT_EQ(Game.TopScores[1], 87);
  EXPECT_EQ(Game.TopNames[1], "Ada Lovelace");
  EXPECT_EQ(Game.TopScores[3], 12);
  EXPECT_EQ(Game.TopNames[3], "Carol Smith III");
  EXPECT_EQ(Game.TopScores[10], 0);
  EXPECT_EQ(Game.TopNames[10], "NO NAME");
}

TEST_F(ScoreFileTest, ReadTopTenReplacesADamagedFile) {
  Spit("Klinkum.BUL", "BBS\\X.BLT");  // 9 bytes
  ReadTopTen();
  EXPECT_EQ(Slurp("Klinkum.BUL"), kFreshFile);
  EXPECT_EQ(Game.BulletinPath, "Klinkum.BLT");
}

TEST_F(ScoreFileTest, ReadTopTenTakesRecordsWithoutCommaAsEmptyPlaces) {
  Spit("Klinkum.BUL", "bulletins\\TOP.TXT\r\n 50 ,Ada\r\ngarbage\r\n 30 , Bob \r\n");
  ReadTopTen();
  EXPECT_EQ(Game.BulletinPath, "bulletins\\TOP.TXT");
  EXPECT_EQ(Game.TopScores[1], 50);
  EXPECT_EQ(Game.TopNames[1], "Ada");
  EXPECT_EQ(Game.TopScores[2], 0);
  EXPECT_EQ(Game.TopNames[2], "");
  EXPECT_EQ(Game.TopScores[3], 30);
  EXPECT_EQ(Game.TopNames[3], " Bob ");  // blanks kept
  EXPECT_EQ(Game.TopScores[4], 0);
  EXPECT_EQ(Game.TopNames[4], "");
}

TEST_F(ScoreFileTest, LookUpFindsTheEqualNameOnly) {
  Spit("Klinkum.BUL",
       "Ada Lovelace\\KLINKUM.BLT\r\n 90 ,Ada Lovelace Byron\r\n 60 ,ada lovelace\r\n"
       " 20 ,Ada\r\n");
  struct Row {
    const char* caller;
    int32_t score;
    const char* nameCased;
  } rows[] = {
      {"ADA LOVELACE", 60, "Ada Lovelace"},  // not the longer name, not the path on line 1
      {"ada", 20, "Ada"},
      {"Lovelace", 0, "Lovelace"},
      {"Ada Lovelace Byron", 90, "Ada Lovelace Byron"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.caller);
    Caller.UserName = row.caller;
    EXPECT_EQ(LookUpMonthScore(), row.score);
    EXPECT_EQ(Caller.UserName, row.nameCased);
  }
}

TEST_F(ScoreFileTest, LookUpTakesTheLastEqualRecord) {
  Spit("Klinkum.BUL", "Klinkum.BLT\r\n 9 ,Bob Ray\r\n 4 ,BOB RAY\r\n");
  Caller.UserName = "bob ray";
  EXPECT_EQ(LookUpMonthScore(), 4);
}

TEST_F(ScoreFileTest, LookUpNeverTakesTheBulletinPathForARecord) {
  Spit("Klinkum.BUL", "99,Bob\r\n 3 ,Ann\r\n");  // line 1 names a bulletin "99,Bob"
  Caller.UserName = "BOB";
  EXPECT_EQ(LookUpMonthScore(), 0);
}

TEST_F(ScoreFileTest, LookUpWithoutFileGivesZero) {
  Caller.UserName = "JOHN SMITH III";
  EXPECT_EQ(LookUpMonthScore(), 0);
  EXPECT_EQ(Caller.UserName, "JOHN SMITH III");
  EXPECT_FALSE(std::filesystem::exists("Klinkum.BUL"));
}

class MonthlyCheckTest : public GameTest {
 protected:
  // The month's three files, written now; the fake clock is then put on
  // the file system's today moved by `months` and `years`.
  void WriteFilesAndSetToday(int months, int years) {
    Spit("Klinkum.BUL", kFreshFile);
    Spit("Klinkum.BLT", "plain");
    Spit("KlinkumG.BLT", "ansi");
    std::time_t now = std::time(nullptr);
    std::tm local = *std::localtime(&now);
    int month = local.tm_mon + months;  // 0-based
    int year = local.tm_year + 1900 + years + (month >= 12 ? 1 : 0) - (month < 0 ? 1 : 0);
    month = (month + 12) % 12 + 1;
    SetFakeDateTime(year, month, 1, 12, 0, 0);
  }

  bool AllThree() {
    return std::filesystem::exists("Klinkum.BUL") && std::filesystem::exists("Klinkum.BLT") &&
           std::filesystem::exists("KlinkumG.BLT");
  }
  bool NoneOfThem() {
    return !std::filesystem::exists("Klinkum.BUL") && !std::filesystem::exists("Klinkum.BLT") &&
           !std::filesystem::exists("KlinkumG.BLT");
  }
};

TEST_F(MonthlyCheckTest, KeepsThisMonthsFiles) {
  WriteFilesAndSetToday(0, 0);
  MonthlyCheck();
  EXPECT_TRUE(AllThree());
}

TEST_F(MonthlyCheckTest, ResetsAFileOfLastMonth) {
  WriteFilesAndSetToday(1, 0);
  MonthlyCheck();
  EXPECT_TRUE(NoneOfThem());
}

TEST_F(MonthlyCheckTest, ResetsAFileOfThisMonthAYearAgo) {
  WriteFilesAndSetToday(0, 1);
  MonthlyCheck();
  EXPECT_TRUE(NoneOfThem());
}

TEST_F(MonthlyCheckTest, ResetsTheBulletinsWhenTheScoreFileIsMissing) {
  WriteFilesAndSetToday(0, 0);
  std::filesystem::remove("Klinkum.BUL");
  MonthlyCheck();
  EXPECT_TRUE(NoneOfThem());
}

// Another node in the middle of its top-ten update holds the lock: the
// reset waits for it and only then clears last month's files.
TEST_F(MonthlyCheckTest, WaitsForANodeThatHoldsTheLock) {
  WriteFilesAndSetToday(1, 0);
  bool keptWhileWaiting = false;
  EXPECT_TRUE(WaitsForTheScoreFilesLock(MonthlyCheck, [&] { keptWhileWaiting = AllThree(); }));
  EXPECT_TRUE(keptWhileWaiting);
  EXPECT_TRUE(NoneOfThem());
}
