// The league's runs where links, directories and FIFOs stand in Inbound:
// POSIX only.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <iterator>
#include <string>
#include <vector>

#include "game/league_test_fixture.h"

namespace klinkum::game {

// What stands at a packet's name in Inbound that is no file keeps the
// mailer's packet of that name under NAME.1: that one is read, the other
// moved aside; bad/ keeps the first of a name as it was.
TEST_F(LeagueTest, NonFilesAtPacketNamesAreMovedAsideAndRenamedCopiesRead) {
  if (!SigningAvailable()) GTEST_SKIP() << "this build cannot sign";
  const fs::path in = Boards[3].dir / "in";
  Spit(Dir / "elsewhere", "a file outside");
  fs::create_symlink(Dir / "elsewhere", in / "00200005.KLP");
  Spit(in / "00200005.KLP.1", Packet(2, 5, {{70, "Copy One"}}, Boards[2].keys));
  fs::create_directory(in / "00200006.KLP");
  ASSERT_EQ(mkfifo((in / "00200007.KLP").c_str(), 0600), 0);
  fs::create_directories(in / "bad");
  Spit(in / "bad" / "00200009.KLP", "the first");
  Spit(in / "00200009.KLP", "the second");
  EXPECT_EQ(LeagueRun(3), 1);
  EXPECT_EQ(BulletinRows(3)[0].substr(0, 33), "           1. Copy One (Board 2) ");
  EXPECT_EQ(Slurp(Dir / "elsewhere"), "a file outside");
  EXPECT_EQ(std::distance(fs::directory_iterator(in), fs::directory_iterator()), 1);  // bad/
  EXPECT_TRUE(fs::is_symlink(in / "bad" / "00200005.KLP"));
  EXPECT_TRUE(fs::is_directory(in / "bad" / "00200006.KLP"));
  EXPECT_TRUE(fs::is_fifo(in / "bad" / "00200007.KLP"));
  EXPECT_EQ(Slurp(in / "bad" / "00200009.KLP"), "the first");
  EXPECT_EQ(Slurp(in / "bad" / "00200009.KLP.1"), "the second");
  for (const char* line : {
           " League: Inbound 00200005.KLP: not a regular file; moved to bad/\r\n",
           " League: Inbound 00200006.KLP: not a regular file; moved to bad/\r\n",
           " League: Inbound 00200007.KLP: not a regular file; moved to bad/\r\n",
           " League: Inbound 00200009.KLP: not a league packet of this version; moved to bad/ as "
           "00200009.KLP.1\r\n"})
    EXPECT_NE(Log(3).find(line), std::string::npos) << line << Log(3);
}

}  // namespace klinkum::game
