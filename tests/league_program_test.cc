// The league's commands through the real program, started in its directory
// as cron starts it: the key pair, and runs with and without a league.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <ctime>
#include <iterator>
#include <filesystem>
#include <optional>
#include <regex>
#include <string>
#include <utility>
#include <vector>

#include "tests/support/door_files.h"
#include "tests/support/door_process.h"
#include "tests/support/game_play.h"
#include "tests/support/program_run.h"

namespace {

// Runs one command to its end. When WaitForExit returns no code, the result is -1, which equals
// neither the 0 nor the 1 the test expects, so that check fails.
int ExitCode(DoorProcess& door, const char* command) {
  door.Start({.program = KlinkumBinary(), .arguments = {command}, .line = LineKind::kStandardIo});
  std::optional<int> code = door.WaitForExit();
  return code ? *code : -1;
}

// Each stage gets its own DoorProcess, but the key file and the "Key " line made in the first are
// carried into the later ones.
TEST(LeagueProgram, MakesTheKeyOnceAndRunsTheLeague) {
  DoorProcess keys;
  ASSERT_EQ(ExitCode(keys, "--league-keygen"), 0) << keys.ErrorOutput();
  const std::string line = keys.Row(1);
  ASSERT_EQ(line.size(), 4u + 64u) << line;
  EXPECT_EQ(line.substr(0, 4), "Key ");
  EXPECT_EQ(line.find_first_not_of("0123456789abcdef", 4), std::string::npos) << line;
  struct stat info;
  ASSERT_EQ(stat(keys.Path("league.key").c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0600u);
  const std::string secret = keys.ReadFile("league.key");
  // The 128 characters from offset 7 of the key file must not show on the screen; substr throws if
  // the file is shorter than 7.
  EXPECT_EQ(keys.Screen().find(secret.substr(7, 128)), std::string::npos);

  // With a key file already there, the command must fail and leave its bytes as they were.
  DoorProcess again;
  again.WriteFile("league.key", secret);
  EXPECT_EQ(ExitCode(again, "--league-keygen"), 1);
  EXPECT_NE(again.ErrorOutput().find("league.key exists already"), std::string::npos);
  EXPECT_EQ(again.ReadFile("league.key"), secret);

  DoorProcess none;
  EXPECT_EQ(ExitCode(none, "--league-run"), 1);
  EXPECT_NE(none.ErrorOutput().find("this board is in no league"), std::string::npos);

  DoorProcess board;
  board.WriteFile("league.key", secret);
  // Gives the copied key the same 0600 that the first stage found on the generated one.
  std::filesystem::permissions(board.Path("league.key"),
                               std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
  board.WriteFile("league.cfg", "LeagueNumber 7\nBoardNode 2\nInbound in\nOutbound out\n");
  // The printed key line goes in unchanged as node 2's entry, matching BoardNode 2 and the copied
  // key file.
  board.WriteFile("league.nodes", "Node 2\nName Harbour Lights\nAddress 1:2/2\n" + line + "\n");
  std::filesystem::create_directories(board.Path("in"));
  std::filesystem::create_directories(board.Path("out"));
  board.WriteFile("in/00300001.KLP", "not a packet\n");
  // A bad packet makes the exit code 1, the same as having no league, so the checks below show
  // that the run still went on to write both bulletins.
  EXPECT_EQ(ExitCode(board, "--league-run"), 1) << board.ErrorOutput();
  EXPECT_TRUE(board.FileExists("in/bad/00300001.KLP"));
  EXPECT_NE(board.ReadFile("Klinkum.LOG").find(
                "League: Inbound 00300001.KLP: not a league packet of this version; moved to bad/"),
            std::string::npos)
      << board.ReadFile("Klinkum.LOG");
  EXPECT_EQ(board.ReadFile("Klinkum.LOG").find("league.key"), std::string::npos);
  EXPECT_NE(board.ReadFile("KlinkumL.BLT").find("Klinkum League Top Ten Scores"), std::string::npos);
  EXPECT_TRUE(board.FileExists("KlinkumLG.BLT"));
}

// A board that is its league's coordinator and only member: its games'
// packets wait in its Outbound for its own run.
void MakeLeagueOfOne(const DoorProcess& board) {
  ProgramResult keygen = RunProgram(
      {.program = KlinkumBinary(), .arguments = {"--league-keygen"}, .directory = board.WorkDir()});
  ASSERT_EQ(keygen.exitCode, 0) << keygen.errorOutput;
  board.WriteFile("league.cfg", "LeagueNumber 7\nBoardNode 1\nInbound in\nOutbound out\n");
  board.WriteFile("league.nodes", "Node 1\nName Harbour Lights\nAddress 1:2/1\n" + keygen.output);
  std::filesystem::create_directories(board.Path("in"));
  std::filesystem::create_directories(board.Path("out"));
}

// One whole game by `caller` in the board's directory under `clock`; its score.
int PlayOn(DoorProcess& door, const std::string& caller,
           const std::vector<std::pair<std::string, std::string>>& clock) {
  std::vector<std::string> doorSys = DoorSysLines();
  doorSys[9] = caller;
  door.WriteFile("DOOR.CFG", CrLfText(ConfigLines(door.Path("DOOR.SYS"))));
  door.WriteFile("DOOR.SYS", CrLfText(doorSys));
  door.Start({.program = KlinkumBinary(), .arguments = {"DOOR.CFG"}, .environment = clock});
  GoToForcePrompt(door);
  int score = PlayTwentyFiveThrows(door, false);
  EXPECT_TRUE(door.WaitForText("Klinkum Top Ten Scores", kLongWait)) << door.Screen();
  EXPECT_TRUE(door.WaitForText("ENTER")) << door.Screen();
  door.Type("\r");
  EXPECT_EQ(door.WaitForExit(kLongWait), 0) << door.Screen() << door.ErrorOutput();
  return score;
}

// The rows of one board and month in KlinkumL.DAT, as "score name" lines.
std::string SnapshotRows(const std::string& state, const std::string& month) {
  std::smatch found;
  const std::regex snapshot("Snapshot 1 " + month + " [0-9]+ [0-9]+\n((?:[0-9]+ [^\n]*\n)*)");
  return std::regex_search(state, found, snapshot) ? found[1].str() : "(none)";
}

std::string MonthKeyOf(std::time_t when) {
  char key[16];
  std::strftime(key, sizeof key, "%Y-%m", std::localtime(&when));
  return key;
}

// The clock ran a month ahead for one game, then was put right: the
// month's rows stay on the board and in the league table, the later games
// stay in the month they began.
TEST(LeagueProgram, AClockAMonthAheadThenPutRightLosesNoRow) {
  if (FakeTimeLibrary().empty()) GTEST_SKIP() << "libfaketime is not installed";
  const std::time_t now = std::time(nullptr);
  const std::string month = MonthKeyOf(now), ahead = MonthKeyOf(now + 32 * 86400);
  DoorProcess games[3];
  MakeLeagueOfOne(games[0]);
  ASSERT_FALSE(::testing::Test::HasFatalFailure());
  games[0].WriteFile("Klinkum.BUL", "Klinkum.BLT\r\n 96 ,Ann Able\r\n 61 ,Cal Coe\r\n");
  const char* callers[3] = {"MAY MOSS", "NED NASH", "OLA OAK"};
  const char* clocks[3] = {"+0 x40", "+32d x40", "+0 x40"};
  int scores[3] = {};
  for (int game = 0; game < 3; game++) {
    SCOPED_TRACE(callers[game]);
    if (game > 0) CarryOver(games[game - 1], games[game]);
    scores[game] = PlayOn(games[game], callers[game], FakeTimeEnvironment(clocks[game]));
    ASSERT_FALSE(::testing::Test::HasFatalFailure());
    // The file system dates a write by the machine's clock, which the
    // preloaded clock leaves alone.
    if (game == 1)
      std::filesystem::last_write_time(games[1].Path("Klinkum.BUL"),
                                       std::filesystem::last_write_time(games[1].Path("Klinkum.BUL")) +
                                           std::chrono::hours(32 * 24));
  }
  DoorProcess& board = games[2];
  ProgramResult run =
      RunProgram({.program = KlinkumBinary(), .arguments = {"--league-run"}, .directory = board.WorkDir()});
  EXPECT_EQ(run.exitCode, 0) << run.errorOutput;
  std::printf("[ figure ] clock ahead then put right: scores %d %d %d\n", scores[0], scores[1],
              scores[2]);

  const std::string log = board.ReadFile("Klinkum.LOG");
  EXPECT_NE(log.find("is behind Klinkum.BUL's month " + ahead + ": the month is kept"),
            std::string::npos)
      << log;
  // The month before the jump: in the history and in the league's table.
  const std::string history = board.ReadFile("history/" + month + ".txt");
  const std::string state = board.ReadFile("KlinkumL.DAT");
  const std::string before = SnapshotRows(state, month), after = SnapshotRows(state, ahead);
  for (const char* name : {"Ann Able", "Cal Coe"}) {
    EXPECT_NE(history.find(name), std::string::npos) << history;
    EXPECT_NE(before.find(name), std::string::npos) << state;
  }
  if (scores[0] > 0) EXPECT_NE(before.find(std::to_string(scores[0]) + " May Moss\n"), std::string::npos) << state;
  // The games under the wrong clock and after it: one month, on the board
  // and in the table.
  const std::string scoreFile = board.ReadFile("Klinkum.BUL");
  for (int game : {1, 2}) {
    if (scores[game] == 0) continue;
    std::string name = game == 1 ? "Ned Nash" : "Ola Oak";
    EXPECT_NE(scoreFile.find(Signed(scores[game]) + " ," + name + "\r\n"), std::string::npos) << scoreFile;
    EXPECT_NE(after.find(std::to_string(scores[game]) + " " + name + "\n"), std::string::npos) << state;
  }
  EXPECT_EQ(before.find("Ned Nash"), std::string::npos) << state;
  EXPECT_EQ(before.find("Ola Oak"), std::string::npos) << state;
}

// 10,000 junk packets in Inbound: a screenful of lines and one count, so
// the log keeps its call records and the fault memory and standard error
// stay small; the next run has nothing new to say.
TEST(LeagueProgram, AFloodOfJunkPacketsLeavesTheCallRecordsInTheLog) {
  if (FakeTimeLibrary().empty()) GTEST_SKIP() << "libfaketime is not installed";
  DoorProcess board;
  MakeLeagueOfOne(board);
  ASSERT_FALSE(::testing::Test::HasFatalFailure());
  PlayOn(board, "MAY MOSS", FastClock(40));
  ASSERT_FALSE(::testing::Test::HasFatalFailure());
  const std::string calls = board.ReadFile("Klinkum.LOG");
  ASSERT_NE(calls.find("May Moss: call ends"), std::string::npos) << calls;
  constexpr int kJunk = 10000;
  for (int n = 0; n < kJunk; n++) {
    char name[16];
    std::snprintf(name, sizeof name, "in/J%07d.KLP", n);
    board.WriteFile(name, "junk " + std::to_string(n) + "\n");
  }
  const auto started = std::chrono::steady_clock::now();
  ProgramResult run = RunProgram({.program = KlinkumBinary(), .arguments = {"--league-run"},
                                  .directory = board.WorkDir(), .wait = std::chrono::seconds(120)});
  const auto took = std::chrono::duration_cast<std::chrono::milliseconds>(
      std::chrono::steady_clock::now() - started);
  EXPECT_EQ(run.exitCode, 1) << run.errorOutput;
  const std::string log = board.ReadFile("Klinkum.LOG");
  std::printf("[ figure ] %d junk packets: run %lld ms, log %zu bytes, standard error %zu bytes, "
              "KlinkumL.FLT %zu bytes\n",
              kJunk, static_cast<long long>(took.count()), log.size(), run.errorOutput.size(),
              board.ReadFile("KlinkumL.FLT").size());
  EXPECT_EQ(log.rfind(calls, 0), 0u) << "the call records were pushed out";
  EXPECT_FALSE(board.FileExists("Klinkum.LOG.1"));
  std::vector<std::string> leagueLines = SplitLines(log.substr(calls.size()));
  EXPECT_EQ(leagueLines.size(), 21u) << log.substr(calls.size());
  EXPECT_NE(log.find(" League: " + std::to_string(kJunk - 20) +
                     " more packet faults in this run, not listed one by one\r\n"),
            std::string::npos);
  EXPECT_LT(run.errorOutput.size(), 4096u);
  EXPECT_EQ(SplitLines(board.ReadFile("KlinkumL.FLT")).size(), 21u);
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(board.Path("in/bad")),
                          std::filesystem::directory_iterator()),
            kJunk);
  ProgramResult again = RunProgram(
      {.program = KlinkumBinary(), .arguments = {"--league-run"}, .directory = board.WorkDir()});
  EXPECT_EQ(again.exitCode, 0) << again.errorOutput;
  EXPECT_EQ(again.errorOutput, "");
}

// Another run that holds the league's lock and never gives it back: this
// run gives up after its bound, says so, and leaves the fault memory alone.
TEST(LeagueProgram, ARunWaitsABoundedTimeForAnotherRunsLock) {
  if (FakeTimeLibrary().empty()) GTEST_SKIP() << "libfaketime is not installed";
  DoorProcess board;
  MakeLeagueOfOne(board);
  ASSERT_FALSE(::testing::Test::HasFatalFailure());
  const int held = open(board.Path("KlinkumL.LCK").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
  ASSERT_EQ(flock(held, LOCK_EX | LOCK_NB), 0);
  // A minute of waiting passes in a few seconds.
  ProgramResult run = RunProgram({.program = KlinkumBinary(), .arguments = {"--league-run"},
                                  .directory = board.WorkDir(),
                                  .environment = FakeTimeEnvironment("+0 x20"),
                                  .wait = std::chrono::seconds(30)});
  close(held);
  EXPECT_EQ(run.exitCode, 1) << run.errorOutput;
  const std::string fault = "KlinkumL.LCK held by another league run for 60 s: this run did nothing";
  EXPECT_EQ(run.errorOutput, "League: " + fault + "\n");
  EXPECT_NE(board.ReadFile("Klinkum.LOG").find(" League: " + fault + "\r\n"), std::string::npos);
  EXPECT_FALSE(board.FileExists("KlinkumL.FLT"));
  EXPECT_FALSE(board.FileExists("KlinkumL.BLT"));
}

// A packet from a board whose clock ran two months ahead: refused with its
// line, and no month after the next is kept.
TEST(LeagueProgram, APacketForAMonthAfterTheNextIsRefused) {
  if (FakeTimeLibrary().empty()) GTEST_SKIP() << "libfaketime is not installed";
  DoorProcess board;
  MakeLeagueOfOne(board);
  ASSERT_FALSE(::testing::Test::HasFatalFailure());
  PlayOn(board, "MAY MOSS", FakeTimeEnvironment("+62d x40"));
  ASSERT_FALSE(::testing::Test::HasFatalFailure());
  std::vector<std::string> packets;
  for (const auto& entry : std::filesystem::directory_iterator(board.Path("out")))
    packets.push_back(entry.path().filename().string());
  ASSERT_EQ(packets.size(), 1u);
  std::filesystem::rename(board.Path("out/" + packets[0]), board.Path("in/" + packets[0]));
  std::filesystem::remove(board.Path("KlinkumL.OWN"));
  const std::time_t now = std::time(nullptr);
  const std::string later = MonthKeyOf(now + 62 * 86400);
  ProgramResult run =
      RunProgram({.program = KlinkumBinary(), .arguments = {"--league-run"}, .directory = board.WorkDir()});
  EXPECT_EQ(run.exitCode, 1) << run.errorOutput;
  EXPECT_NE(run.errorOutput.find("Inbound " + packets[0] + ": a packet for " + later +
                                 ", after this board's next month "),
            std::string::npos)
      << run.errorOutput;
  EXPECT_TRUE(board.FileExists("in/bad/" + packets[0]));
  EXPECT_EQ(board.ReadFile("KlinkumL.DAT").find(later), std::string::npos) << board.ReadFile("KlinkumL.DAT");
}

}  // namespace
