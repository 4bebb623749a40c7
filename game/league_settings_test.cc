/*
 * Feeds literal text to the readers of league.cfg and league.nodes and to the number and hex
 * helpers beside them, and compares the values and the exact fault texts that come back. No file
 * is opened, so line numbers in the expected faults are counted from the strings built here. Each
 * bad league.cfg text is built to give a single fault; the roster text mixes good and bad
 * paragraphs, to show that a bad one does not spoil its neighbours.
 */
#include "game/league_settings.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/signing.h"

namespace klinkum::game {

namespace {

const std::string kGood = "LeagueNumber 7\nBoardNode 2\nInbound inbound\nOutbound outbound\n";
// 64 digits make 32 bytes, each 0xAA.
const std::string kKeyHex(64, 'a');

}  // namespace

// Mixes line endings, key case and blanks on purpose: outer blanks are trimmed, while those inside
// a path or command stay, and routes keep the order of the file.
TEST(ParseLeagueSettings, ReadsEveryKeyInAnyCase) {
  LeagueSettings s = ParseLeagueSettings(
      "# the league\r\n\r\nleaguenumber 7\r\nBOARDNODE 1\r\n  Inbound   /var/in box  \r\n"
      "Outbound out\r\nOnFault /usr/local/bin/tell-sysop --now\r\nRoute 3 /spool/out-3\r\n"
      "route 2  Spool/Out 2\r\n");
  EXPECT_EQ(s.faults, std::vector<std::string>{});
  EXPECT_EQ(s.leagueNumber, 7);
  EXPECT_EQ(s.boardNode, 1);
  EXPECT_EQ(s.inbound, "/var/in box");
  EXPECT_EQ(s.outbound, "out");
  EXPECT_EQ(s.onFault, "/usr/local/bin/tell-sysop --now");
  ASSERT_EQ(s.routes.size(), 2u);
  EXPECT_EQ(s.routes[0].node, 3);
  EXPECT_EQ(s.routes[0].directory, "/spool/out-3");
  EXPECT_EQ(s.routes[1].node, 2);
  EXPECT_EQ(s.routes[1].directory, "Spool/Out 2");
}

// The signed "+3" row reports a repeated key because kGood already has a BoardNode; the second
// value is not judged. In the path row Inbound has 64 characters, one over its limit, while
// Outbound's 66 pass. The escape byte is dropped from a fault text, but the printable "[2J" after
// it stays.
TEST(ParseLeagueSettings, NamesTheFileAndLineOfEachFault) {
  struct Row {
    const char* name;
    std::string text;
    std::string fault;
  } rows[] = {
      {"league 0", "LeagueNumber 0\nBoardNode 2\nInbound i\nOutbound o\n",
       "league.cfg line 1: LeagueNumber must be a number from 1 to 999, not 0"},
      {"league 1000", "LeagueNumber 1000\nBoardNode 2\nInbound i\nOutbound o\n",
       "league.cfg line 1: LeagueNumber must be a number from 1 to 999, not 1000"},
      {"node with a sign", kGood + "BoardNode +3\n", "league.cfg line 5: BoardNode given twice"},
      {"node not a number", "LeagueNumber 7\nBoardNode two\nInbound i\nOutbound o\n",
       "league.cfg line 2: BoardNode must be a number from 1 to 999, not two"},
      {"unknown key", kGood + "Outbox x\n", "league.cfg line 5: unknown key Outbox"},
      {"no value", kGood + "OnFault\n", "league.cfg line 5: OnFault without a value"},
      {"missing key", "LeagueNumber 7\nBoardNode 2\nInbound i\n", "league.cfg: no Outbound line"},
      {"route without directory", "LeagueNumber 7\nBoardNode 1\nInbound i\nOutbound o\nRoute 3\n",
       "league.cfg line 5: Route needs a node (1 to 999) and a directory"},
      {"route without node", "LeagueNumber 7\nBoardNode 1\nInbound i\nOutbound o\nRoute x /d\n",
       "league.cfg line 5: Route needs a node (1 to 999) and a directory"},
      {"route on a member", kGood + "Route 3 /d\n",
       "league.cfg: Route lines belong on the coordinator (BoardNode 1) only"},
      {"route to the coordinator", "LeagueNumber 7\nBoardNode 1\nInbound i\nOutbound o\nRoute 1 /d\n",
       "league.cfg: Route 1 names the coordinator itself"},
      {"a path past 79 characters", "LeagueNumber 7\nBoardNode 2\nInbound /" + std::string(63, 'i') +
       "\nOutbound /" + std::string(65, 'o') + "\n",
       "league.cfg: Inbound /" + std::string(63, 'i') + " is too long; a path of 63 characters at most"},
      {"control bytes never reach the log", kGood + "Bad\x1B[2Jkey 1\n",
       "league.cfg line 5: unknown key Bad[2Jkey"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    LeagueSettings s = ParseLeagueSettings(row.text);
    // Exactly one fault also proves that a bad line is not reported again as a missing key.
    ASSERT_EQ(s.faults.size(), 1u);
    EXPECT_EQ(s.faults[0], row.fault);
  }
}

// Nine paragraphs give two members and seven faults. A bad line is named by its own number, such
// as 14 for the short key, but a missing line by the paragraph's first, such as 16 for board 4.
// Comment and extra blank lines still count.
TEST(ParseRoster, ReadsParagraphsAndLeavesOutTheBadOnes) {
  std::string text = "Node 1\nName The Coordinator's Board\nAddress 1:2/1\nKey " + kKeyHex +
                     "\n\n\n# a comment\nNode 3\nName Three\nKey " + std::string(64, 'b') +
                     "\n\nNode 2\nName Two\nKey ABCD\n\nNode 4\nKey " + kKeyHex +
                     "\n\nName No Node\nKey " + kKeyHex + "\n\nNode 3\nName Again\nKey " + kKeyHex +
                     "\n\nNode 5\nName Five\n\nNode 6\nName Six\nKey " + kKeyHex +
                     "\nColour red\n\nNode 7\nName Seven\x07\nKey " + kKeyHex + "\n";
  Roster roster = ParseRoster(text);
  ASSERT_EQ(roster.members.size(), 2u);
  EXPECT_EQ(roster.members[0].node, 1);
  EXPECT_EQ(roster.members[0].name, "The Coordinator's Board");
  EXPECT_EQ(roster.members[0].address, "1:2/1");
  EXPECT_EQ(roster.members[0].publicKey, std::string(kPublicKeyBytes, '\xAA'));
  EXPECT_EQ(roster.members[1].node, 3);
  // Of the two paragraphs for node 3 the first wins, so the name is not "Again".
  EXPECT_EQ(FindMember(roster, 3)->name, "Three");
  EXPECT_EQ(FindMember(roster, 2), nullptr);
  EXPECT_EQ(roster.faults,
            (std::vector<std::string>{
                "league.nodes line 14: Key must be 64 lower-case hex digits (what --league-keygen printed)",
                "league.nodes line 16: board 4 without a Name line",
                "league.nodes line 19: a board without a Node line",
                "league.nodes line 22: board 3 listed twice",
                "league.nodes line 26: board 5 without a Key line",
                "league.nodes line 32: unknown key Colour",
                "league.nodes line 35: Name must be 1 to 60 characters without control characters",
            }));
}

TEST(PlainNumber, TakesDigitsWithinBoundsOnly) {
  EXPECT_EQ(PlainNumber("7", 1, 999), 7);
  EXPECT_EQ(PlainNumber("999", 1, 999), 999);
  for (const char* bad : {"", "0", "1000", "07", "+7", "-7", " 7", "7 ", "7x", "1e3"}) {
    SCOPED_TRACE(bad);
    EXPECT_EQ(PlainNumber(bad, 1, 999), -1);
  }
}

TEST(HexBytes, TakesLowerCasePairsOnly) {
  // The length is given because the bytes begin with a zero, which would otherwise end the string
  // at once.
  EXPECT_EQ(HexBytes("00ff7a"), std::string("\x00\xff\x7a", 3));
  EXPECT_EQ(HexText(std::string("\x00\xff\x7a", 3)), "00ff7a");
  for (const char* bad : {"0", "FF", "0g", "0 "}) EXPECT_EQ(HexBytes(bad), "") << bad;
}

}  // namespace klinkum::game
