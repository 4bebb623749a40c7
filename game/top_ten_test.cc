/*
 * Exercises the top ten from a single insertion in memory up to the files that a whole update
 * writes. The insertion and naming tests run tables of inputs and results, the bulletin tests
 * compare bytes and lines of the written files, and the update tests put a Klinkum.BUL on disk,
 * run UpdateTopTen and look at what is left. CurrentGame() and TheCaller() are shared state, so
 * the list and the caller's name have to be set before the call under test. File names are
 * relative, which makes the current directory part of each file test's setup.
 */
#include "game/top_ten.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <algorithm>
#include <filesystem>
#include <map>
#include <optional>
#include <vector>

#include "dropfiles/caller_record.h"
#include "game/game_state.h"
#include "game/game_test_fixture.h"
#include "game/score_file.h"
#include "platform/failure.h"
#include "platform/fake/fake_platform.h"
#include "platform/file_calls.h"
#include "platform/files.h"

namespace klinkum::game {

namespace {

// The position in a vector gives the place: element 0 is place 1.
struct Entry {
  int32_t score;
  std::string name;
};

// Resets all ten places first, so that nothing from an earlier table row survives, then fills from
// place 1. Places count from 1 and index 0 is left alone. Pass at most ten entries, since the
// second loop has no bound of its own.
void SetTopTen(const std::vector<Entry>& entries) {
  for (int place = 1; place <= 10; place++) {
    CurrentGame().TopScores[place] = 0;
    CurrentGame().TopNames[place] = "NO NAME";
  }
  for (size_t i = 0; i < entries.size(); i++) {
    CurrentGame().TopScores[i + 1] = entries[i].score;
    CurrentGame().TopNames[i + 1] = entries[i].name;
  }
}

// Flattens the list to text such as "100 A; 90 B; ", so that one comparison covers scores, names
// and order, and a mismatch prints both lists whole.
std::string TopTenText() {
  std::string text;
  for (int place = 1; place <= 10; place++)
    text += std::to_string(CurrentGame().TopScores[place]) + " " + CurrentGame().TopNames[place] + "; ";
  return text;
}

// The steps of ten leave room for a score between two places (95, 55, 15), a tie (70) and a score
// that misses the list (10).
const std::vector<Entry> kFull = {{100, "A"}, {90, "B"}, {80, "C"}, {70, "D"}, {60, "E"},
                                  {50, "F"},  {40, "G"}, {30, "H"}, {20, "I"}, {10, "J"}};

}  // namespace

class EnterTopTenScoreTest : public GameTest {};

// The rows also fix how names are treated: they are matched in any case and stored capitalised, so
// NEW is listed as New. A tie goes below the older entry: 70 lands at place 5, under D. A caller
// who improves leaves the old place, so F with 95 moves from 6 to 2 and only places 2 to 6 shift.
TEST_F(EnterTopTenScoreTest, KeepsTheListSortedWithEachCallerOnce) {
  struct Row {
    const char* name;
    std::vector<Entry> before;
    std::string caller;
    int32_t score;
    std::vector<Entry> after;
  } rows[] = {
      {"fresh month: first caller takes place 1", {}, "ADA LOVELACE", 12,
       {{12, "Ada Lovelace"}}},
      {"a score of 0 never enters", {}, "ADA", 0, {}},
      {"listed higher: unchanged", kFull, "c", 75, kFull},
      {"listed equal: unchanged", kFull, "C", 80, kFull},
      {"equal to place 4 goes to place 5",
       kFull, "NEW", 70,
       {{100, "A"}, {90, "B"}, {80, "C"}, {70, "D"}, {70, "New"},
        {60, "E"}, {50, "F"}, {40, "G"}, {30, "H"}, {20, "I"}}},
      {"place 6 moves up to place 2",
       kFull, "f", 95,
       {{100, "A"}, {95, "F"}, {90, "B"}, {80, "C"}, {70, "D"},
        {60, "E"}, {40, "G"}, {30, "H"}, {20, "I"}, {10, "J"}}},
      {"beating only place 10 replaces it",
       kFull, "NEW", 15,
       {{100, "A"}, {90, "B"}, {80, "C"}, {70, "D"}, {60, "E"},
        {50, "F"}, {40, "G"}, {30, "H"}, {20, "I"}, {15, "New"}}},
      {"not beating place 10 stays out", kFull, "NEW", 10, kFull},
      {"found whatever the case",
       {{50, "Ada Lovelace"}, {40, "Bob"}}, "ADA LOVELACE", 60,
       {{60, "Ada Lovelace"}, {40, "Bob"}}},
      {"place 10 moves up, nobody drops out",
       kFull, "J", 55,
       {{100, "A"}, {90, "B"}, {80, "C"}, {70, "D"}, {60, "E"},
        {55, "J"}, {50, "F"}, {40, "G"}, {30, "H"}, {20, "I"}}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    SetTopTen(row.before);
    TheCaller().UserName = row.caller;
    EnterTopTenScore(call, row.score);
    // The text has to be taken before the next SetTopTen, which overwrites the same arrays.
    // Sending the expected list through the same two helpers makes its unused places read "0 NO
    // NAME" on both sides.
    std::string got = TopTenText();
    SetTopTen(row.after);
    EXPECT_EQ(got, TopTenText());
  }
}

// The G goes in front of the first dot, so A.B.C gives AG.B.C. A stem of exactly eight characters
// gives up its last one: BULLETIN.12 becomes BULLETIG.12. A ten-character name without an
// extension is cut to seven before the G, while the same stem in front of .TXT is kept whole.
TEST(AnsiBulletinName, GetsAGBeforeTheExtension) {
  struct Row {
    std::string plain;
    std::string ansi;
  } rows[] = {
      {"Klinkum.BLT", "KlinkumG.BLT"}, {"KLINKUM.BLT", "KLINKUMG.BLT"},
      {"BULLETIN.12", "BULLETIG.12"},  {"TOPTEN", "TOPTENG"},
      {"TOPTENXX", "TOPTENXG"},        {"LONGERNAME", "LONGERNG"},
      {"A.B.C", "AG.B.C"},             {"LONGERNAME.TXT", "LONGERNAMEG.TXT"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.plain);
    EXPECT_EQ(AnsiBulletinName(row.plain), row.ansi);
  }
}

class WriteBulletinsTest : public GameTest {
 protected:
  // These entries have to stay in step with small.BLT, smallG.BLT and small.BUL, which are
  // compared byte for byte; the other seven places are empty.
  void SetSmallTopTen() {
    SetTopTen({{87, "Ada Lovelace"}, {40, "Bob O'Brien-Jones"}, {12, "Carol Smith III"}});
  }
};

TEST_F(WriteBulletinsTest, WritesTheThreeFilesByteForByte) {
  // The bulletins print the time of writing, so the clock is set before the call; otherwise their
  // bytes would differ from run to run.
  SetFakeDateTime(1995, 3, 14, 9, 26, 53);
  SetSmallTopTen();
  WriteBulletins(call, "Klinkum.BUL", "Klinkum.BLT", CurrentGame().TopScores, CurrentGame().TopNames);
  EXPECT_EQ(Slurp("Klinkum.BLT"), Slurp(TestData("small.BLT")));
  EXPECT_EQ(Slurp("KlinkumG.BLT"), Slurp(TestData("smallG.BLT")));
  EXPECT_EQ(Slurp("Klinkum.BUL"), Slurp(TestData("small.BUL")));
}

TEST_F(WriteBulletinsTest, PutsBothBulletinsWhereLineOneSays) {
  std::filesystem::create_directory("bulletins");
  SetSmallTopTen();
  WriteBulletins(call, "Klinkum.BUL", "bulletins\\TOP.TXT", CurrentGame().TopScores, CurrentGame().TopNames);
  EXPECT_TRUE(std::filesystem::exists("bulletins/TOP.TXT"));
  EXPECT_TRUE(std::filesystem::exists("bulletins/TOPG.TXT"));
  // The 20 characters are 17 of path, CR LF, and the blank in front of the first score.
  EXPECT_EQ(Slurp("Klinkum.BUL").substr(0, 20), "bulletins\\TOP.TXT\r\n ");
}

TEST_F(WriteBulletinsTest, PushesTheScoreOfALongNameOntoTheNextLine) {
  // Ten blanks and " 1. " take 14 columns, and the score is a field of ten that starts after
  // column 56. A name of 42 characters ends exactly at 56 and keeps its score beside it; one of 43
  // reaches 57, so its score moves to the next line behind 56 blanks.
  SetTopTen({{5, std::string(43, 'x')}, {4, std::string(42, 'y')}});
  WriteBulletins(call, "Klinkum.BUL", "Klinkum.BLT", CurrentGame().TopScores, CurrentGame().TopNames);
  std::vector<std::string> lines = ReadTextLines("Klinkum.BLT");
  // One more than the 14 lines of a bulletin in which each name fits.
  ASSERT_EQ(lines.size(), 15u);
  EXPECT_EQ(lines[3], std::string(10, ' ') + " 1. " + std::string(43, 'x'));
  EXPECT_EQ(lines[4], std::string(56, ' ') + "         5");
  EXPECT_EQ(lines[5], std::string(10, ' ') + " 2. " + std::string(42, 'y') + "         4");
}

TEST_F(WriteBulletinsTest, AnUnwritablePathIsAFailure) {
  SetSmallTopTen();
  // Caught by hand because the error number matters as well as the type, and EXPECT_THROW would
  // check the type alone.
  try {
    WriteBulletins(call, "Klinkum.BUL", "missing\\Klinkum.BLT", CurrentGame().TopScores, CurrentGame().TopNames);
    FAIL() << "no failure";
  } catch (const RunTimeFailure& failure) {
    EXPECT_EQ(failure.error, 76);
  }
}

class UpdateTopTenTest : public GameTest {};

// Without a score file the update starts from ten places of 0 and NO NAME. The file it writes has
// 11 lines: the bulletin's path, then one record for each place, so that lines[n] is place n.
TEST_F(UpdateTopTenTest, CreatesTheFilesInAFreshMonth) {
  TheCaller().UserName = "ADA LOVELACE";
  UpdateTopTen(call, 33);
  std::vector<std::string> lines = ReadTextLines("Klinkum.BUL");
  ASSERT_EQ(lines.size(), 11u);
  EXPECT_EQ(lines[0], "Klinkum.BLT");
  EXPECT_EQ(lines[1], " 33 ,Ada Lovelace");
  for (int place = 2; place <= 10; place++) EXPECT_EQ(lines[place], " 0 ,NO NAME");
  EXPECT_EQ(ReadTextLines("Klinkum.BLT").size(), 14u);
  EXPECT_EQ(ReadTextLines("KlinkumG.BLT").size(), 14u);
}

TEST_F(UpdateTopTenTest, RewritesWithANewDateWhenNothingChanges) {
  Spit("Klinkum.BUL", Slurp(TestData("small.BUL")));
  SetFakeDateTime(1995, 3, 15, 23, 59, 1);
  TheCaller().UserName = "ADA LOVELACE";
  // Ada already has 87 in small.BUL, so 50 changes no entry and the score file comes out
  // identical. The plain bulletin is still written, with the new date.
  UpdateTopTen(call, 50);
  EXPECT_EQ(Slurp("Klinkum.BUL"), Slurp(TestData("small.BUL")));
  EXPECT_EQ(ReadTextLines("Klinkum.BLT")[1],
            std::string(22, ' ') + "Last updated on 03-15-1995 at 23:59");
}

// A game's points go on top of what the file holds for the caller when the
// update runs: another game of the same name may have ended meanwhile.
TEST_F(UpdateTopTenTest, AGamesPointsGoOnTopOfTheStoredScore) {
  struct Case {
    const char* name;
    const char* file;        // records after line 1
    int32_t monthScore;      // what this game shows
    std::optional<int32_t> points;
    const char* first;       // place 1 afterwards
    int32_t entered;
  };
  // Stored score plus points competes with the month's score: 35 + 11 = 46 beats 29, and 18 + 11 =
  // 29 equals it. A name that is not stored enters with the month's 29, not with 11. Without
  // points 29 is entered and returned, but the stored 35 stays. 2147483640 + 11 would overflow, so
  // the sum stops at 2147483647.
  const Case cases[] = {
      {"another game of the name ended meanwhile", " 35 ,Dan\r\n", 29, 11, " 46 ,Dan", 46},
      {"one game at a time", " 18 ,Dan\r\n", 29, 11, " 29 ,Dan", 29},
      {"the name not in the file", " 5 ,Eve\r\n", 29, 11, " 29 ,Dan", 29},
      {"no points given", " 35 ,Dan\r\n", 29, std::nullopt, " 35 ,Dan", 29},
      {"at the top of the range", " 2147483640 ,Dan\r\n", 29, 11, " 2147483647 ,Dan",
       INT32_MAX},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ReplaceFile("Klinkum.BUL", std::string("Klinkum.BLT\r\n") + c.file);
    TheCaller().UserName = "DAN";
    EXPECT_EQ(UpdateTopTen(call, c.monthScore, {.gamePoints = c.points}), c.entered);
    EXPECT_EQ(ReadTextLines("Klinkum.BUL")[1], c.first);
  }
}

// The whole read-update-write waits while another node holds the lock, so
// the top ten it reads already has that node's entry.
TEST_F(UpdateTopTenTest, WaitsForANodeThatHoldsTheLock) {
  Spit("Klinkum.BUL", Slurp(TestData("small.BUL")));
  TheCaller().UserName = "Dan";
  bool untouchedWhileWaiting = false;
  EXPECT_TRUE(WaitsForTheScoreFilesLock([this] { UpdateTopTen(call, 50); }, [&] {
    // The other node enters its caller meanwhile.
    ReplaceFile("Klinkum.BUL", "Klinkum.BLT\r\n 90 ,Eve\r\n");
    // The test starts without a Klinkum.BLT, so its absence here shows that the update has written
    // no plain bulletin before getting the lock.
    untouchedWhileWaiting = !std::filesystem::exists("Klinkum.BLT");
  }));
  EXPECT_TRUE(untouchedWhileWaiting);
  std::vector<std::string> lines = ReadTextLines("Klinkum.BUL");
  ASSERT_EQ(lines.size(), 11u);
  // An update that had read small.BUL before waiting would put Ada's 87 here and lose Eve.
  EXPECT_EQ(lines[1], " 90 ,Eve");
  EXPECT_EQ(lines[2], " 50 ,Dan");
}

// A reader that has a file open (the BBS showing a bulletin, another node
// reading the scores) goes on reading the old file whole while all three
// are written again.
TEST_F(UpdateTopTenTest, ReplacesEachFileInOneStep) {
  if (!kFilesOpenElsewhereAreReplaced) GTEST_SKIP() << "files held open by a reader cannot be replaced here";
  const char* files[] = {"Klinkum.BUL", "Klinkum.BLT", "KlinkumG.BLT"};
  const char* fixtures[] = {"small.BUL", "small.BLT", "smallG.BLT"};
  // The streams are opened before the update and read only after it. Each must still give the old
  // bytes, although its name by then leads to a new file that holds Dan.
  std::vector<std::ifstream> readers;
  for (int i = 0; i < 3; i++) {
    Spit(files[i], Slurp(TestData(fixtures[i])));
    readers.emplace_back(files[i], std::ios::binary);
  }
  TheCaller().UserName = "Dan";
  UpdateTopTen(call, 50);
  for (int i = 0; i < 3; i++) {
    SCOPED_TRACE(files[i]);
    std::stringstream old;
    old << readers[i].rdbuf();
    EXPECT_EQ(old.str(), Slurp(TestData(fixtures[i])));
    EXPECT_NE(Slurp(files[i]).find("Dan"), std::string::npos);
  }
}

// What earlier updates cut short by a crash leave behind.
class InterruptedUpdateTest : public GameTest {
 protected:
  // True when both bulletins are what the score file gives at this time.
  ::testing::AssertionResult BulletinsMatchScoreFile(const std::string& plainPath) {
    ReadTopTen(call);
    std::filesystem::create_directories("expected");
    WriteBulletins(call, "expected/Klinkum.BUL", "expected/Klinkum.BLT", CurrentGame().TopScores,
                   CurrentGame().TopNames);
    // plainPath must end in Klinkum.BLT: "bbs/blt/Klinkum.BLT" gives "bbs/blt/KlinkumG.BLT".
    std::string ansiPath = plainPath.substr(0, plainPath.rfind("Klinkum.BLT")) + "KlinkumG.BLT";
    if (Slurp(plainPath) != Slurp("expected/Klinkum.BLT"))
      return ::testing::AssertionFailure() << "plain bulletin:\n" << Slurp(plainPath);
    if (Slurp(ansiPath) != Slurp("expected/KlinkumG.BLT"))
      return ::testing::AssertionFailure() << "ANSI bulletin:\n" << Slurp(ansiPath);
    return ::testing::AssertionSuccess();
  }
  // Sorted because a directory iterator has no fixed order; subdirectories are listed too.
  static std::vector<std::string> Entries(const std::string& dir) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(dir))
      names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }
};

TEST_F(InterruptedUpdateTest, TheNextUpdateRemovesTemporariesAndMatchesTheBulletins) {
  const std::string small = Slurp(TestData("small.BUL"));
  const std::string elsewhere = "bbs\\blt\\Klinkum.BLT\r\n" + small.substr(small.find("\r\n") + 2);
  // A temporary's name is a dot, the file's name, another dot and six letters or digits, matched
  // in any case. Each look-alike in the last row breaks one part of that: a suffix of three
  // characters, a different file name, no leading dot, or a hyphen in the suffix.
  struct Row {
    const char* name;
    std::string scoreFile;             // empty: none
    std::map<std::string, std::string> files;  // what the crash left
    std::string plainPath;
    std::vector<std::string> after;    // what stays in the directory of the bulletins
  } rows[] = {
      {"temporaries of all three, none renamed", small,
       {{".Klinkum.BLT.a1B2c3", "half"}, {".KlinkumG.BLT.Zz9Yy8", ""}, {".Klinkum.BUL.000000", "x"}},
       "Klinkum.BLT", {"Klinkum.BLT", "Klinkum.BUL", "Klinkum.LCK", "KlinkumG.BLT"}},
      {"new plain bulletin beside the old score file", small,
       {{"Klinkum.BLT", "a newer top ten"}, {".KlinkumG.BLT.qwerty", "half"},
        {".Klinkum.json.qwerty", "{"}, {".Klinkum.inc.html.qwerty", ""}, {".klinkum.css.AbCdEf", ""}},
       "Klinkum.BLT", {"Klinkum.BLT", "Klinkum.BUL", "Klinkum.LCK", "KlinkumG.BLT"}},
      {"the fresh score file's creation cut short", "",
       {{".Klinkum.BUL.abcdef", "Klinkum.BLT\r\n0,NO"}, {".KLINKUM.BUL.ABCDEF", ""}},
       "Klinkum.BLT", {"Klinkum.BLT", "Klinkum.BUL", "Klinkum.LCK", "KlinkumG.BLT"}},
      {"bulletins in another directory", elsewhere,
       {{"bbs/blt/.Klinkum.BLT.a1b2c3", ""}, {"bbs/blt/.KlinkumG.BLT.a1b2c3", ""},
        {"bbs/blt/.Klinkum.html.a1b2c3", "<p"}, {"bbs/blt/.header.html.a1b2c3", ""}},
       "bbs/blt/Klinkum.BLT", {"Klinkum.BLT", "KlinkumG.BLT"}},
      {"look-alikes of other files stay", small,
       {{".Klinkum.BUL.bak", "x"}, {".Klinkum.BLTX.abcdef", "x"}, {".DOOR.SYS.abcdef", "x"},
        {"Klinkum.BUL.abcdef", "x"}, {".Klinkum.BUL.abc-ef", "x"}},
       "Klinkum.BLT",
       {".DOOR.SYS.abcdef", ".Klinkum.BLTX.abcdef", ".Klinkum.BUL.abc-ef", ".Klinkum.BUL.bak",
        "Klinkum.BLT", "Klinkum.BUL", "Klinkum.BUL.abcdef", "Klinkum.LCK", "KlinkumG.BLT"}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // Each row gets an empty directory of its own. Removing it by a relative name works because
    // the end of the loop body goes back to Dir.
    std::filesystem::remove_all("run");
    std::filesystem::create_directories("run/bbs/blt");
    std::filesystem::current_path(Dir / "run");
    // An empty entry means no file at all, not an empty file, so that row takes the path of a
    // fresh month.
    if (!row.scoreFile.empty()) Spit("Klinkum.BUL", row.scoreFile);
    for (const auto& [name, bytes] : row.files) Spit(name, bytes);
    TheCaller().UserName = "Dan";
    UpdateTopTen(call, 50);
    // "bbs/blt/Klinkum.BLT" gives "bbs/blt/". Without a slash rfind returns npos, and npos + 1
    // wraps to 0, which gives an empty prefix.
    std::string bulletinDir = row.plainPath.substr(0, row.plainPath.rfind('/') + 1);
    std::vector<std::string> after = Entries(bulletinDir.empty() ? "." : bulletinDir);
    // bbs is part of the setup of each row, not something the update left.
    after.erase(std::remove(after.begin(), after.end(), "bbs"), after.end());
    // The web files and the sysop's templates go with the bulletins.
    std::vector<std::string> expected = row.after;
    for (const char* name : {"Klinkum.html", "Klinkum.inc.html", "Klinkum.json", "footer.html",
                             "header.html", "klinkum.css"})
      expected.push_back(name);
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(after, expected);
    if (!bulletinDir.empty()) {
      std::vector<std::string> here = Entries(".");
      EXPECT_EQ(here, (std::vector<std::string>{"Klinkum.BUL", "Klinkum.LCK", "bbs"}));
    }
    EXPECT_NE(Slurp("Klinkum.BUL").find(" 50 ,Dan"), std::string::npos);
    EXPECT_TRUE(BulletinsMatchScoreFile(row.plainPath));
    std::filesystem::current_path(Dir);
  }
}

// A failure on the way (a full disk, an unwritable bulletin) leaves the old
// score file: it is replaced last.
TEST_F(InterruptedUpdateTest, ABulletinThatCannotBeWrittenLeavesTheScoreFileOld) {
  const std::string small = Slurp(TestData("small.BUL"));
  Spit("Klinkum.BUL", small);
  // A directory that is not empty cannot be replaced by a file, so writing the ANSI bulletin
  // fails.
  std::filesystem::create_directories("KlinkumG.BLT/in-the-way");
  TheCaller().UserName = "Dan";
  EXPECT_THROW(UpdateTopTen(call, 50), RunTimeFailure);
  EXPECT_EQ(Slurp("Klinkum.BUL"), small);
  // A failed update must also take away its own temporaries, whose names start with a dot.
  for (const std::string& name : Entries("."))
    EXPECT_NE(name[0], '.') << name;
}

}  // namespace klinkum::game
