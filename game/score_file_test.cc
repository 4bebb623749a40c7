/*
 * Exercises the score file against real files in the test's directory, with a fake clock and a
 * fake line to the caller. The first tests parse and look up records, the next move the clock
 * across months to see which files MonthlyCheck deletes, and the last hold the lock as another
 * node would. In those, waits advance a counter of milliseconds, so a test can drop the carrier at
 * a chosen moment and measure how soon the call ends.
 */
#include "game/score_file.h"
#include "screen/door_log.h"

#include <gtest/gtest.h>

#include <ctime>
#include <filesystem>
#include <functional>
#include <string>
#include <utility>

#include "dropfiles/caller_record.h"
#include "game/game_state.h"
#include "game/game_test_fixture.h"
#include "game/top_ten.h"
#include "platform/failure.h"
#include "platform/fake/fake_platform.h"
#include "screen/door_log.h"

namespace klinkum::game {

namespace {

// The exact bytes expected of a new file, line ends included, since the tests compare it whole.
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
  // The rows cover both ends of the parsing: text without digits falls to 0, and a number over 32
  // bits stops at the largest value instead of wrapping. " 7 ,Smith, Jr" shows that a second comma
  // belongs to the name.
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(RecordScore(row.record), row.score);
  }
}

class ScoreFileTest : public GameTest {};

TEST_F(ScoreFileTest, ReadTopTenCreatesAMissingFile) {
  ReadTopTen(call);
  EXPECT_EQ(Slurp("Klinkum.BUL"), kFreshFile);
  // The path is expected without its line end, unlike the raw bytes compared above.
  EXPECT_EQ(CurrentGame().BulletinPath, "Klinkum.BLT");
  for (int place = 1; place <= 10; place++) {
    EXPECT_EQ(CurrentGame().TopScores[place], 0);
    EXPECT_EQ(CurrentGame().TopNames[place], "NO NAME");
  }
}

TEST_F(ScoreFileTest, ReadTopTenReadsARewrittenFile) {
  // Written in capitals although the code asks for "Klinkum.BUL". The score of 87 below proves
  // this file was found, because a newly created one would give 0 and "NO NAME".
  Spit("KLINKUM.BUL", Slurp(TestData("small.BUL")));
  ReadTopTen(call);
  EXPECT_EQ(CurrentGame().BulletinPath, "Klinkum.BLT");
  EXPECT_EQ(CurrentGame().TopScores[1], 87);
  EXPECT_EQ(CurrentGame().TopNames[1], "Ada Lovelace");
  EXPECT_EQ(CurrentGame().TopScores[3], 12);
  EXPECT_EQ(CurrentGame().TopNames[3], "Carol Smith III");
  EXPECT_EQ(CurrentGame().TopScores[10], 0);
  EXPECT_EQ(CurrentGame().TopNames[10], "NO NAME");
}

TEST_F(ScoreFileTest, ReadTopTenReplacesADamagedFile) {
  // One byte under the limit of 10, the longest content that still counts as damaged.
  Spit("Klinkum.BUL", "BBS\\X.BLT");  // 9 bytes
  ReadTopTen(call);
  EXPECT_EQ(Slurp("Klinkum.BUL"), kFreshFile);
  EXPECT_EQ(CurrentGame().BulletinPath, "Klinkum.BLT");
}

TEST_F(ScoreFileTest, ReadTopTenTakesRecordsWithoutCommaAsEmptyPlaces) {
  // The line "garbage" has no comma and empties place 2 without moving the record after it up, so
  // 30 stays at place 3. Place 4 lies past the last line and is empty for that reason.
  Spit("Klinkum.BUL", "bulletins\\TOP.TXT\r\n 50 ,Ada\r\ngarbage\r\n 30 , Bob \r\n");
  ReadTopTen(call);
  EXPECT_EQ(CurrentGame().BulletinPath, "bulletins\\TOP.TXT");
  EXPECT_EQ(CurrentGame().TopScores[1], 50);
  EXPECT_EQ(CurrentGame().TopNames[1], "Ada");
  EXPECT_EQ(CurrentGame().TopScores[2], 0);
  EXPECT_EQ(CurrentGame().TopNames[2], "");
  EXPECT_EQ(CurrentGame().TopScores[3], 30);
  EXPECT_EQ(CurrentGame().TopNames[3], " Bob ");  // blanks kept
  EXPECT_EQ(CurrentGame().TopScores[4], 0);
  EXPECT_EQ(CurrentGame().TopNames[4], "");
}

TEST_F(ScoreFileTest, LookUpFindsTheEqualNameOnly) {
  // The longer name comes first and the shorter one last, so a search by prefix or by part of a
  // name would pick a wrong record for one of the callers below.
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
    // Each row sets the name anew, because the lookup itself changes it to name case; "Lovelace"
    // matches no record, yet its lookup still goes through that step.
    TheCaller().UserName = row.caller;
    EXPECT_EQ(LookUpMonthScore(call), row.score);
    EXPECT_EQ(TheCaller().UserName, row.nameCased);
  }
}

TEST_F(ScoreFileTest, LookUpTakesTheLastEqualRecord) {
  // The later record has the lower score, so 4 can only come from its position in the file and not
  // from taking the best.
  Spit("Klinkum.BUL", "Klinkum.BLT\r\n 9 ,Bob Ray\r\n 4 ,BOB RAY\r\n");
  TheCaller().UserName = "bob ray";
  EXPECT_EQ(LookUpMonthScore(call), 4);
}

TEST_F(ScoreFileTest, LookUpNeverTakesTheBulletinPathForARecord) {
  Spit("Klinkum.BUL", "99,Bob\r\n 3 ,Ann\r\n");  // line 1 names a bulletin "99,Bob"
  TheCaller().UserName = "BOB";
  EXPECT_EQ(LookUpMonthScore(call), 0);
}

TEST_F(ScoreFileTest, LookUpWithoutFileGivesZero) {
  // In capitals on purpose: without a file the lookup returns before the name is changed, and the
  // name must come back as it was. Looking up must not create the file either.
  TheCaller().UserName = "JOHN SMITH III";
  EXPECT_EQ(LookUpMonthScore(call), 0);
  EXPECT_EQ(TheCaller().UserName, "JOHN SMITH III");
  EXPECT_FALSE(std::filesystem::exists("Klinkum.BUL"));
}

// The files get their dates from the real file system, so the tests move the fake clock around
// them instead of dating the files.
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
    // December is 11, so one month on gives 12: the year goes up by one and (12 + 12) % 12 + 1 is
    // 1, January. January less one month gives -1: the year goes down and (-1 + 12) % 12 + 1 is
    // 12. This holds for shifts of up to twelve months back.
    int month = local.tm_mon + months;  // 0-based
    int year = local.tm_year + 1900 + years + (month >= 12 ? 1 : 0) - (month < 0 ? 1 : 0);
    month = (month + 12) % 12 + 1;
    // The first of the month exists in every month, whereas today's day, such as the 31st, may
    // not.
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
  MonthlyCheck(call);
  EXPECT_TRUE(AllThree());
}

TEST_F(MonthlyCheckTest, ResetsAFileOfLastMonth) {
  WriteFilesAndSetToday(1, 0);
  MonthlyCheck(call);
  EXPECT_TRUE(NoneOfThem());
}

TEST_F(MonthlyCheckTest, ResetsAFileOfThisMonthAYearAgo) {
  // The month number is the same on both sides, so only a comparison that includes the year can
  // find the file old.
  WriteFilesAndSetToday(0, 1);
  MonthlyCheck(call);
  EXPECT_TRUE(NoneOfThem());
}

TEST_F(MonthlyCheckTest, ResetsTheBulletinsWhenTheScoreFileIsMissing) {
  WriteFilesAndSetToday(0, 0);
  // With no score file there is no date to compare, and the bulletins left behind must still go.
  std::filesystem::remove("Klinkum.BUL");
  MonthlyCheck(call);
  EXPECT_TRUE(NoneOfThem());
}

// A clock put back (by hand, or after running ahead): the file's month
// stays, is logged, and the next update leaves the file in that month.
TEST_F(MonthlyCheckTest, AClockBehindTheFilesMonthKeepsTheMonth) {
  for (auto [months, years] : {std::pair{-1, 0}, std::pair{0, -1}}) {
    SCOPED_TRACE(std::to_string(months) + " months, " + std::to_string(years) + " years");
    // The log starts empty in each round, so the line searched for below cannot be the one the
    // round before wrote.
    std::filesystem::remove("Klinkum.LOG");
    SetDoorLogName("Klinkum.LOG");
    LogCallStart();
    WriteFilesAndSetToday(months, years);
    const std::string fileMonth = ScoreFileMonth("Klinkum.BUL");
    // No file named "Klinkum.NONE" is there, so this call yields the clock's month alone. The
    // assertion makes sure the clock really is behind before the check runs.
    ASSERT_GT(fileMonth, CurrentBoardMonth("Klinkum.NONE"));
    MonthlyCheck(call);
    EXPECT_TRUE(AllThree());
    EXPECT_NE(Slurp("Klinkum.LOG").find("is behind Klinkum.BUL's month " + fileMonth +
                                        ": the month is kept"),
              std::string::npos)
        << Slurp("Klinkum.LOG");
    TheCaller().UserName = "ADA";
    UpdateTopTen(call, 40);
    EXPECT_EQ(ReadTextLines("Klinkum.BUL")[1], " 40 ,Ada");
    EXPECT_EQ(ScoreFileMonth("Klinkum.BUL"), fileMonth);
    EXPECT_EQ(CurrentBoardMonth("Klinkum.BUL"), fileMonth);
  }
}

// Another node in the middle of its top-ten update holds the lock: the
// reset waits for it and only then clears last month's files.
TEST_F(MonthlyCheckTest, WaitsForANodeThatHoldsTheLock) {
  WriteFilesAndSetToday(1, 0);
  // Starts as false, so the test also fails if the probe is never run during the wait.
  bool keptWhileWaiting = false;
  EXPECT_TRUE(WaitsForTheScoreFilesLock([this] { MonthlyCheck(call); }, [&] { keptWhileWaiting = AllThree(); }));
  EXPECT_TRUE(keptWhileWaiting);
  EXPECT_TRUE(NoneOfThem());
}

// Another node holds the lock and does not give it back while this node
// waits at the end of its game.
class LockWaitTest : public GameTest {
 protected:
  void SetUp() override {
    GameTest::SetUp();
    StartRemoteCaller();
    TheCaller().DropFileType = DropFileKind::kDorInfo;  // handed back whole
    TheCaller().DropFilePath = "DORINFO1.DEF";
    Spit("Klinkum.BUL", Slurp(TestData("small.BUL")));
    Spit("Klinkum.BLT", Slurp(TestData("small.BLT")));
    // Taken after the files are in place, so they are complete before the wait under test begins.
    // A negative handle would mean there is nothing to wait for, hence the assertion.
    Other = HoldLockAsAnotherNode();
    ASSERT_GE(Other, 0);
  }
  void TearDown() override {
    // The hook set in a test captures that test's local variables by reference, so it must not
    // outlive the test.
    Clock.OnWait = nullptr;
    UnlockFile(Other);
  }

  // The month's files as the other node left them.
  void ExpectFilesUntouched() {
    EXPECT_EQ(Slurp("Klinkum.BUL"), Slurp(TestData("small.BUL")));
    EXPECT_EQ(Slurp("Klinkum.BLT"), Slurp(TestData("small.BLT")));
    EXPECT_FALSE(std::filesystem::exists("KlinkumG.BLT"));
  }

  int Other = -1;
};

TEST_F(LockWaitTest, AHangUpEndsTheCallWithinTheStep) {
  struct Row {
    const char* name;
    std::function<void()> step;
  } rows[] = {
      {"end of game", [this] { UpdateTopTen(call, 500); }},
      {"monthly check", [this] { MonthlyCheck(call); }},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    std::filesystem::remove("DORINFO1.DEF");
    // The row before ended with the carrier lost and the line closed, so both are restored, and
    // the drop file is removed, to let each row prove its own ending.
    Line.Carrier = true;
    Line.Open = true;
    Line.Sent.clear();
    int waits = 0;
    int64_t lostAt = -1;
    Clock.OnWait = [&] {
      // Lost a second into the wait.
      if (++waits == 40) {
        Line.Carrier = false;
        lostAt = Clock.WaitedMillis;
      }
    };
    int64_t before = Clock.WaitedMillis;
    EXPECT_TRUE(Ends(row.step));
    ASSERT_GE(lostAt, 0);
    // Four polling steps of 25 ms are allowed between the loss of the carrier and the end of the
    // call.
    EXPECT_LE(Clock.WaitedMillis - lostAt, 100);
    EXPECT_GT(lostAt - before, 900);
    EXPECT_TRUE(std::filesystem::exists("DORINFO1.DEF"));
    EXPECT_FALSE(Line.Open);
    ExpectFilesUntouched();
  }
  // One end for each of the two rows, so neither row ended its call twice.
  EXPECT_EQ(System.Ends, 2);
}

TEST_F(LockWaitTest, TimeRunningOutEndsTheCallAsInEveryWait) {
  TheCaller().MinutesLeftNow = 1;
  EXPECT_TRUE(Ends([this] { UpdateTopTen(call, 500); }));
  // This message tells the end apart from that of a stuck lock, which is shown on the local screen
  // only.
  EXPECT_NE(Line.Sent.find("Sorry, but your time has expired!"), std::string::npos) << Line.Sent;
  EXPECT_TRUE(std::filesystem::exists("DORINFO1.DEF"));
  ExpectFilesUntouched();
}

TEST_F(LockWaitTest, AStuckLockIsReportedAndTheCallEndsCleanly) {
  SetFakeClockToToday(12, 0);
  SetDoorLogName("Klinkum.LOG");
  LogCallStart();
  EXPECT_TRUE(Ends([this] { UpdateTopTen(call, 500); }));
  // The door's log names the cause, not merely an end.
  EXPECT_NE(Slurp("Klinkum.LOG").find(": call ends: Klinkum.LCK held too long by another node\r\n"),
            std::string::npos)
      << Slurp("Klinkum.LOG");
  // The wait must last the full limit; the second allowed on top covers any pauses made while the
  // call is being ended.
  EXPECT_GE(Clock.WaitedMillis, kLockLimitSeconds * 1000);
  EXPECT_LT(Clock.WaitedMillis, kLockLimitSeconds * 1000 + 1000);
  EXPECT_NE(LocalScreenRowText(20).find("Klinkum.LCK held too long by another node"),
            std::string::npos)
      << LocalScreenRowText(20);
  std::string log = Slurp("PHAND.ERR");
  // rfind() with position 0 can match only at the very start, so this tests how the log begins.
  EXPECT_EQ(log.rfind("Porthand: ERROR #  24  AT LINE  1450  ON ", 0), 0u) << log;
  // The first line end is also the last two bytes, which means the log holds exactly one line.
  EXPECT_EQ(log.find("\r\n"), log.size() - 2) << log;
  // Handed back as any end of a call; nothing reaches the caller.
  EXPECT_TRUE(std::filesystem::exists("DORINFO1.DEF"));
  EXPECT_FALSE(Line.Open);
  EXPECT_EQ(Line.Sent.find("ERROR"), std::string::npos);
  ExpectFilesUntouched();
}

}  // namespace klinkum::game
