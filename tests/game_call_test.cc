// Whole calls through the real program: a remote caller on a pseudo-terminal
// line with a DOOR.SYS, and the sysop playing locally. Games run on a
// faster clock (libfaketime) so that the animation's seconds pass quickly.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "tests/support/door_files.h"
#include "tests/support/door_process.h"
#include "tests/support/game_play.h"
#include "tests/support/tmux_screen.h"

namespace {

using std::chrono::milliseconds;

using Environment = std::vector<std::pair<std::string, std::string>>;

void StartRemoteCall(DoorProcess& door, const Environment& clock, bool localTerminal = false) {
  if (FakeTimeLibrary().empty()) GTEST_SKIP() << "libfaketime is not installed";
  door.WriteFile("DOOR.CFG", CrLfText(ConfigLines(door.Path("DOOR.SYS"))));
  door.WriteFile("DOOR.SYS", CrLfText(DoorSysLines()));
  door.Start({.program = KlinkumBinary(), .arguments = {"DOOR.CFG"}, .localTerminal = localTerminal,
              .environment = clock});
}

// A BBS that gives a day and more (or counts seconds where minutes belong):
// the play box shows the largest count its columns hold.
TEST(GameCall, FourDigitMinutesKeepToTheirColumns) {
  DoorProcess door;
  std::vector<std::string> lines = DoorSysLines();
  lines[17] = "90000";
  lines[18] = "1500";
  door.WriteFile("DOOR.CFG", CrLfText(ConfigLines(door.Path("DOOR.SYS"))));
  door.WriteFile("DOOR.SYS", CrLfText(lines));
  door.Start({.program = KlinkumBinary(), .arguments = {"DOOR.CFG"}});
  ASSERT_NO_FATAL_FAILURE(GoToForcePrompt(door));
  EXPECT_EQ(door.Row(4).substr(60), " 999Minutes Left  \xBA") << door.Screen();
  door.HangUp();
  EXPECT_EQ(door.WaitForExit(), 0);
}

TEST(GameCall, RemoteCallerPlaysAWholeGame) {
  DoorProcess door;
  StartRemoteCall(door, FastClock(10));
  ASSERT_TRUE(door.WaitForText("JOHN, You Need Color On To Operate This Door!")) << door.Screen();
  ASSERT_TRUE(door.WaitForText("Turn Color On < Y/n >? "));
  door.Type("y");

  ASSERT_TRUE(door.WaitForText("JOHN, Welcome To The Game Of Klinkum!")) << door.Screen();
  EXPECT_TRUE(door.WaitForText("Test Board Presents The Klinkum Game"));
  EXPECT_TRUE(door.WaitForText("Your Sysop Is Sam Sysop"));
  ASSERT_TRUE(door.WaitForText("ENTER"));
  door.Type("\r");

  ASSERT_TRUE(door.WaitForText("Do You Want To Read The Quick Instructions For Klinkum?  Y/n "))
      << door.Screen();
  door.Type("Y");
  ASSERT_TRUE(door.WaitForText("===(  New Player Instructions For Klinkum )===")) << door.Screen();
  ASSERT_TRUE(door.WaitForText("ENTER"));
  door.Type("\r");

  ASSERT_TRUE(door.WaitForText("JOHN DOE, Calling From SPRINGFIELD, IL")) << door.Screen();
  int score = PlayTwentyFiveThrows(door, false);
  ASSERT_FALSE(::testing::Test::HasFailure());
  std::string minutesShown = door.Row(4).substr(60, 3);
  EXPECT_EQ(std::atoi(door.Row(7).substr(59, 5).c_str()), score);  // the month's score began at 0

  ASSERT_TRUE(door.WaitForText("JOHN, The Klinkum Game Is Over.  We Hope You Enjoyed It!", kLongWait))
      << door.Screen();
  ASSERT_TRUE(door.WaitForText("Klinkum Top Ten Scores", kLongWait)) << door.Screen();
  // The pause prompt comes after the bulletin's last line.
  ASSERT_TRUE(door.WaitForText("ENTER"));
  if (score > 0) {
    EXPECT_EQ(door.Row(4).substr(10, 14), " 1. John Doe  ");
    EXPECT_EQ(std::atoi(door.Row(4).substr(56).c_str()), score);
  }
  door.Type("\r");
  ASSERT_TRUE(door.WaitForText("Thank You For Playing Klinkum!")) << door.Screen();
  EXPECT_TRUE(door.WaitForText("Loading Test Board, Please Stand By!"));
  ASSERT_EQ(door.WaitForExit(kLongWait), 0) << door.ErrorOutput();

  std::vector<std::string> records = SplitLines(door.ReadFile("Klinkum.BUL"));
  ASSERT_EQ(records.size(), 11u);
  EXPECT_EQ(records[0], "Klinkum.BLT");
  EXPECT_EQ(records[1], score > 0 ? Signed(score) + " ,John Doe" : " 0 ,NO NAME");
  EXPECT_TRUE(door.FileExists("KlinkumG.BLT"));
  // The drop file goes back with the minutes the caller has left.
  std::vector<std::string> dropFile = SplitLines(door.ReadFile("DOOR.SYS"));
  ASSERT_GE(dropFile.size(), 19u);
  int minutesLeft = std::atoi(dropFile[18].c_str());
  int lastShown = std::atoi(minutesShown.c_str());
  // On the fast clock a slow build (sanitizers) may spend a few more of the
  // caller's minutes between the last throw and the write-back.
  EXPECT_TRUE(minutesLeft <= lastShown && minutesLeft >= lastShown - 3)
      << dropFile[18] << " after " << minutesShown;
  EXPECT_LT(minutesLeft, 60);

  // The door's log: when the call started and how it ended.
  std::vector<std::string> logged = SplitLines(door.ReadFile("Klinkum.LOG"));
  ASSERT_EQ(logged.size(), 2u) << door.ReadFile("Klinkum.LOG");
  EXPECT_EQ(logged[0].substr(19), " Node 1 John Doe: call starts");
  EXPECT_EQ(logged[1].substr(19), " Node 1 John Doe: call ends: game over, score " +
                                      std::to_string(score) + ", month " + std::to_string(score));
}

TEST(GameCall, ForcePromptThatTimesOutEndsTheCallWithoutSaving) {
  DoorProcess door;
  StartRemoteCall(door, FastClock(60));
  ASSERT_NO_FATAL_FAILURE(GoToForcePrompt(door));
  // Nobody answers for 180 seconds of the fast clock.
  ASSERT_EQ(door.WaitForExit(kLongWait), 0) << door.Screen() << door.ErrorOutput();
  EXPECT_EQ(door.Received().find("Compiling Scores"), std::string::npos);
  EXPECT_FALSE(door.FileExists("Klinkum.BUL"));
  EXPECT_FALSE(door.FileExists("Klinkum.BLT"));
  std::vector<std::string> dropFile = SplitLines(door.ReadFile("DOOR.SYS"));
  ASSERT_GE(dropFile.size(), 19u);
  EXPECT_LE(std::atoi(dropFile[18].c_str()), 57);  // 3 minutes and more went by
}

TEST(GameCall, SysopPlaysLocallyAndQuitsWithQ) {
  DoorProcess door;
  door.Start({.program = KlinkumBinary(), .arguments = {"LOCAL"}, .localTerminal = true});
  ASSERT_TRUE(door.WaitForLocalText("SysOp, Welcome To The Game Of Klinkum!")) << door.LocalScreen();
  EXPECT_TRUE(door.WaitForLocalText("Local Presents The Klinkum Game"));
  ASSERT_TRUE(door.WaitForLocalText("ENTER"));
  door.TypeLocal("\r");
  ASSERT_TRUE(door.WaitForLocalText("Quick Instructions For Klinkum?")) << door.LocalScreen();
  door.TypeLocal("n");
  ASSERT_TRUE(door.WaitForLocalText("[ Klinkum Player's Name ]")) << door.LocalScreen();
  ASSERT_TRUE(WaitForField(door, 9, 75, " 25", true)) << door.LocalScreen();
  EXPECT_EQ(door.LocalRow(4).substr(3, 20), "SysOp, Calling From ");
  door.TypeLocal("q\r");
  ASSERT_TRUE(door.WaitForLocalText("SysOp, Closing The Klinkum Game.  We Hope You Enjoyed It!"))
      << door.LocalScreen();
  ASSERT_TRUE(door.WaitForLocalText("Klinkum Top Ten Scores")) << door.LocalScreen();
  ASSERT_TRUE(door.WaitForLocalText("ENTER"));
  std::string firstPlace = std::string(10, ' ') + " 1. NO NAME";
  firstPlace.resize(56, ' ');
  EXPECT_EQ(door.LocalRow(4), firstPlace + "         0");
  door.TypeLocal("\r");
  ASSERT_TRUE(door.WaitForLocalText("Thank You For Playing Klinkum!")) << door.LocalScreen();
  ASSERT_EQ(door.WaitForExit(), 0) << door.ErrorOutput();
  EXPECT_TRUE(door.FileExists("Klinkum.BUL"));
  EXPECT_TRUE(door.FileExists("Klinkum.BLT"));
  EXPECT_TRUE(door.FileExists("KlinkumG.BLT"));
}

// The sysop plays a whole game on the local screen, going on from an
// earlier game of this month.
TEST(GameCall, SysopPlaysAWholeGameLocally) {
  if (FakeTimeLibrary().empty()) GTEST_SKIP() << "libfaketime is not installed";
  DoorProcess door;
  door.WriteFile("Klinkum.BUL", "Klinkum.BLT\r\n 30 ,Ada\r\n 7 ,SysOp\r\n");
  door.Start({.program = KlinkumBinary(), .arguments = {"LOCAL"}, .localTerminal = true,
              .environment = FastClock(10)});
  ASSERT_TRUE(door.WaitForLocalText("SysOp, Welcome To The Game Of Klinkum!")) << door.LocalScreen();
  ASSERT_TRUE(door.WaitForLocalText("ENTER"));
  door.TypeLocal("\r");
  ASSERT_TRUE(door.WaitForLocalText("Quick Instructions For Klinkum?")) << door.LocalScreen();
  door.TypeLocal("y");
  ASSERT_TRUE(door.WaitForLocalText("===(  New Player Instructions For Klinkum )==="))
      << door.LocalScreen();
  ASSERT_TRUE(door.WaitForLocalText("ENTER"));
  door.TypeLocal("\r");
  ASSERT_TRUE(WaitForField(door, 7, 60, " 7 ", true)) << door.LocalScreen();

  int score = PlayTwentyFiveThrows(door, true);
  ASSERT_FALSE(::testing::Test::HasFailure());
  EXPECT_EQ(std::atoi(door.LocalRow(7).substr(59, 5).c_str()), 7 + score);
  ASSERT_TRUE(door.WaitForLocalText("SysOp, The Klinkum Game Is Over.  We Hope You Enjoyed It!",
                                    kLongWait))
      << door.LocalScreen();
  ASSERT_TRUE(door.WaitForLocalText("Klinkum Top Ten Scores", kLongWait)) << door.LocalScreen();
  ASSERT_TRUE(door.WaitForLocalText("ENTER"));
  bool first = 7 + score > 30;
  EXPECT_EQ(door.LocalRow(first ? 4 : 5).substr(10, 11), first ? " 1. Sysop  " : " 2. Sysop  ")
      << door.LocalScreen();
  door.TypeLocal("\r");
  ASSERT_TRUE(door.WaitForLocalText("Thank You For Playing Klinkum!")) << door.LocalScreen();
  ASSERT_EQ(door.WaitForExit(kLongWait), 0) << door.ErrorOutput();
  EXPECT_EQ(door.CurrentLocalSettings(), door.LocalSettingsAtStart());

  std::vector<std::string> records = SplitLines(door.ReadFile("Klinkum.BUL"));
  ASSERT_EQ(records.size(), 11u);
  EXPECT_EQ(records[first ? 1 : 2], Signed(7 + score) + " ,Sysop");
  EXPECT_EQ(records[first ? 2 : 1], " 30 ,Ada");
  EXPECT_EQ(SplitLines(door.ReadFile("Klinkum.BLT")).size(), 14u);
  EXPECT_EQ(SplitLines(door.ReadFile("KlinkumG.BLT")).size(), 14u);
}

// The clock stands still at 10:17:46, a second whose draws are weight 10,
// wind 10 and strength 4: every throw of force F lands at F + 24, up to 74,
// the longest throw there is. The waits still pass, on the real monotonic
// clock.
Environment ClockAtTheLongestThrow() {
  auto environment = FakeTimeEnvironment("2026-12-22 10:17:46");
  environment.push_back({"FAKETIME_DONT_FAKE_MONOTONIC", "1"});
  return environment;
}

// What the caller was sent for a throw of 45, recorded beside the game's tests.
std::string RecordedThrowOf45() {
  const std::filesystem::path tests = std::filesystem::canonical(__FILE__).parent_path();
  std::ifstream in(tests.parent_path() / "game" / "testdata" / "throw45.ans", std::ios::binary);
  EXPECT_TRUE(in.good());
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// Rows 14 to 22 between throws, without trailing blanks: only the ground line.
std::vector<std::string> GroundLineOnly() {
  std::vector<std::string> rows(9);
  rows[21 - 14] = std::string(62, '\xB0') + "\\_______/" + std::string(9, '\xB0');
  return rows;
}

std::vector<std::string> LowerHalf(DoorProcess& door, bool local) {
  std::vector<std::string> rows;
  for (int row = 14; row <= 22; row++) rows.push_back(local ? door.LocalRow(row) : door.Row(row));
  return rows;
}

// The caller's screen as tmux shows what the door sent so far equals
// libvterm's: both read the last column's cursor in their own way.
void ExpectTmuxAgrees(DoorProcess& door, const char* when) {
  SCOPED_TRACE(when);
  if (!TmuxMissing().empty()) return;
  const std::string shown = door.Screen();
  const std::optional<TmuxScreen> tmux = ReplayInTmux(door.Received());
  ASSERT_TRUE(tmux.has_value());
  EXPECT_TRUE(tmux->text == shown) << "libvterm:\n" << shown << "\ntmux:\n" << tmux->text;
}

// Throws that fly past the right edge leave nothing behind on either screen
// once the result is gone (each throw finds what the one before left), and a
// short one sends what it always sent. The caller's screen with the splat
// and the result, and after, is the same in tmux.
TEST(GameCall, LongThrowsLeaveTheLowerHalfAsBefore) {
  if (FakeTimeLibrary().empty()) GTEST_SKIP() << "libfaketime is not installed";
  DoorProcess door;
  StartRemoteCall(door, ClockAtTheLongestThrow(), true);
  ASSERT_NO_FATAL_FAILURE(GoToForcePrompt(door));
  ASSERT_EQ(door.Row(7).substr(28, 3), " 10") << door.Screen();
  ASSERT_EQ(door.Row(9).substr(28, 3), " 10") << door.Screen();

  const std::string recorded = RecordedThrowOf45();
  int left = 25;
  for (int total : {45, 74, 73, 70, 67}) {
    SCOPED_TRACE(total);
    size_t sentBefore = door.Received().size();
    door.Type(std::to_string(total - 24) + "\r");
    left--;
    // The result stays a second before it is cleared, the splat with it.
    for (int i = 0; i < 100 && door.Row(22).empty(); ++i) door.WaitForText("\x01", std::chrono::milliseconds(20));
    door.WaitForText("\x01", std::chrono::milliseconds(100));
    EXPECT_FALSE(door.Row(20).empty()) << door.Screen();
    ExpectTmuxAgrees(door, "with the result");
    ASSERT_TRUE(WaitForField(door, 9, 75, Signed(left), false)) << door.Screen();
    ASSERT_TRUE(WaitForField(door, 9, 75, Signed(left), true)) << door.LocalScreen();
    ASSERT_TRUE(door.WaitForText(kForcePrompt));
    EXPECT_EQ(LowerHalf(door, false), GroundLineOnly()) << door.Screen();
    EXPECT_EQ(LowerHalf(door, true), GroundLineOnly()) << door.LocalScreen();
    ExpectTmuxAgrees(door, "at the next prompt");
    if (total == 45) {
      EXPECT_NE(door.Received().find(recorded, sentBefore), std::string::npos);
    }
  }

  door.Type("q\r");
  ASSERT_TRUE(door.WaitForText("Klinkum Top Ten Scores", kLongWait)) << door.Screen();
  ASSERT_TRUE(door.WaitForText("ENTER"));
  door.Type("\r");
  ASSERT_EQ(door.WaitForExit(kLongWait), 0) << door.ErrorOutput();
}

}  // namespace
