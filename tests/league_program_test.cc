// The league's commands through the real program, started in its directory
// as cron starts it: the key pair, and runs with and without a league.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <optional>
#include <string>

#include "tests/support/door_process.h"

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

}  // namespace
