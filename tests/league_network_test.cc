// The mailer between the league's boards: plain files in the file boxes of
// the league page's set-up guide travel with real binkd servers, configured as
// the guide says, on loopback ports.
#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

#include "tests/support/binkd_boards.h"

namespace {

using Names = std::vector<std::string>;

#define REQUIRE_BINKD()                                                        \
  if (BinkdProgram().empty()) GTEST_SKIP() << "binkd is not installed (deps.sh league)"

TEST(LeagueNetwork, AMembersOutboundReachesTheCoordinatorsInboundWhenItPolls) {
  REQUIRE_BINKD();
  BinkdBoards boards;
  ASSERT_TRUE(boards.Started()) << boards.Log(1) << boards.Log(2) << boards.Log(3);
  const std::string packet = std::string("KLP\x00\x01\xFF\r\n\x1A", 9) + std::string(3000, '\xDB');
  WriteBytes(boards.Board(2).outbound + "/0020001A.KLP", packet);

  ASSERT_TRUE(boards.Poll(2)) << boards.Log(2);
  ASSERT_TRUE(WaitForFiles(boards.Board(1).inbound, {"0020001A.KLP"})) << boards.Log(1);
  EXPECT_EQ(ReadBytes(boards.Board(1).inbound + "/0020001A.KLP"), packet);
  // Sent means gone from the box; nobody else got it.
  EXPECT_EQ(FilesIn(boards.Board(2).outbound), Names{});
  EXPECT_EQ(FilesIn(boards.Board(2).inbound), Names{});
  EXPECT_EQ(FilesIn(boards.Board(3).inbound), Names{});
}

TEST(LeagueNetwork, ARouteFileReachesItsMemberOnlyWhenThatMemberPolls) {
  REQUIRE_BINKD();
  BinkdBoards boards;
  ASSERT_TRUE(boards.Started()) << boards.Log(1) << boards.Log(2) << boards.Log(3);
  const BinkdBoard& coordinator = boards.Board(1);
  WriteBytes(coordinator.routes.at(3) + "/0020001B.KLP", "from two, for three");
  WriteBytes(coordinator.routes.at(2) + "/0030001C.KLP", "from three, for two");

  // Member 2's call fetches only its own box.
  ASSERT_TRUE(boards.Poll(2)) << boards.Log(2);
  ASSERT_TRUE(WaitForFiles(boards.Board(2).inbound, {"0030001C.KLP"})) << boards.Log(2);
  EXPECT_EQ(FilesIn(boards.Board(3).inbound), Names{});
  EXPECT_EQ(FilesIn(coordinator.routes.at(3)), Names{"0020001B.KLP"});

  ASSERT_TRUE(boards.Poll(3)) << boards.Log(3);
  ASSERT_TRUE(WaitForFiles(boards.Board(3).inbound, {"0020001B.KLP"})) << boards.Log(3);
  EXPECT_EQ(ReadBytes(boards.Board(3).inbound + "/0020001B.KLP"), "from two, for three");
  EXPECT_EQ(FilesIn(boards.Board(2).inbound), Names{"0030001C.KLP"});
  EXPECT_EQ(FilesIn(coordinator.routes.at(3)), Names{});
  EXPECT_EQ(FilesIn(coordinator.inbound), Names{});
}

// binkd sends every file of a box whose name does not start with a dot: a
// packet still being written waits under such a name.
TEST(LeagueNetwork, AFileUnderADotNameStaysInTheBox) {
  REQUIRE_BINKD();
  BinkdBoards boards;
  ASSERT_TRUE(boards.Started()) << boards.Log(1) << boards.Log(2);
  WriteBytes(boards.Board(2).outbound + "/.0020001D.KLP.x7Qp2a", "half a packet");
  WriteBytes(boards.Board(2).outbound + "/0020001C.KLP", "a whole packet");

  ASSERT_TRUE(boards.Poll(2)) << boards.Log(2);
  ASSERT_TRUE(WaitForFiles(boards.Board(1).inbound, {"0020001C.KLP"})) << boards.Log(1);
  EXPECT_EQ(FilesIn(boards.Board(1).inbound), Names{"0020001C.KLP"});
  EXPECT_EQ(FilesIn(boards.Board(2).outbound), Names{".0020001D.KLP.x7Qp2a"});
}

// A caller without the link's password is no member: whatever it sends is
// dropped, and it gets nothing of a member's box.
TEST(LeagueNetwork, ACallWithAWrongPasswordCarriesNothing) {
  REQUIRE_BINKD();
  BinkdBoards boards;
  ASSERT_TRUE(boards.Started()) << boards.Log(1) << boards.Log(2);
  const BinkdBoard& member = boards.Board(2);
  // node ADDRESS HOST PASSWORD ...: the coordinator's line with another password.
  std::string config = ReadBytes(member.binkdConfig);
  const std::regex password(R"((\nnode \S+ \S+ )(\S+))");
  ASSERT_TRUE(std::regex_search(config, password)) << config;
  WriteBytes(member.binkdConfig, std::regex_replace(config, password, "$1Guessed-Word-1"));
  WriteBytes(member.outbound + "/0020001E.KLP", "from a stranger");
  WriteBytes(boards.Board(1).routes.at(2) + "/0030001F.KLP", "for member two");

  EXPECT_FALSE(boards.Poll(2, 1, std::chrono::milliseconds(3000))) << boards.Log(2);
  EXPECT_EQ(FilesIn(boards.Board(1).inbound), Names{});
  EXPECT_EQ(FilesIn(member.inbound), Names{});
  EXPECT_EQ(FilesIn(boards.Board(1).routes.at(2)), Names{"0030001F.KLP"});
}

}  // namespace
