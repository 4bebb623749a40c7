/*
 * Runs a small league on disk, one directory a board, and checks the packets, state, bulletins and
 * log lines that come out. Boards is indexed by node number and the league is number 7. Play or
 * Packet makes a packet, Mail or Spit delivers it, LeagueRun takes it in, and Files, BulletinRows
 * and Log show the outcome. In these tests LeagueRun gives 1 when the run has a new fault to
 * report and 0 otherwise, so a second run over the same fault gives 0. Tests that need signatures
 * are skipped where the build cannot sign.
 */
#include "game/league.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "game/game_test_fixture.h"
#include "game/league_packet.h"
#include "game/league_settings.h"
#include "game/league_state.h"
#include "game/league_test_fixture.h"
#include "game/top_ten.h"
#include "game/top_ten_web.h"
#include "platform/clock.h"
#include "platform/fake/fake_platform.h"
#include "platform/files.h"
#include "platform/signing.h"
#include "screen/door_log.h"

namespace klinkum::game {

TEST_F(LeagueTest, ABoardWithoutLeagueCfgWritesNoLeagueFile) {
  fs::remove(Boards[2].dir / "league.cfg");
  Play(2, "ADA", 40);
  EXPECT_EQ(Files(Boards[2].dir / "out"), std::vector<std::string>{});
  // rfind from position 0 can match just at the start, so this tests the prefix. Klinkum.BUL
  // passes, as it has a dot where the league's files have an L.
  for (const std::string& name : Files(Boards[2].dir))
    EXPECT_EQ(name.rfind("KlinkumL", 0), std::string::npos) << name;
  EXPECT_TRUE(fs::exists(Boards[2].dir / "Klinkum.BUL"));
}

TEST_F(LeagueTest, AGameThatChangesTheMonthWritesTheNextPacket) {
  if (!SigningAvailable()) GTEST_SKIP() << "this build cannot sign";
  Play(2, "ADA", 40);
  Play(2, "BOB", 30);
  Play(2, "BOB", 20);  // lower than Bob's own: the month stays as it was
  // Three games, two packets. The names carry the board in three digits and the sequence in five:
  // 002 and 00002 make 00200002.
  EXPECT_EQ(Files(Boards[2].dir / "out"),
            (std::vector<std::string>{"00200001.KLP", "00200002.KLP"}));
  // The counter holds the last sequence used, so the game that changed nothing did not use one up.
  EXPECT_EQ(Slurp(Boards[2].dir / "KlinkumL.SEQ"), "2\r\n");
  PacketRead read = ParsePacket(Slurp(Boards[2].dir / "out" / "00200002.KLP"));
  ASSERT_TRUE(read.ok) << read.reason;
  EXPECT_TRUE(SignedBy(read, Boards[2].keys.publicKey));
  EXPECT_EQ(read.packet.league, 7);
  EXPECT_EQ(read.packet.board, 2);
  EXPECT_EQ(read.packet.month, MonthKey({.date = DateText(), .time = ""}));
  ASSERT_EQ(read.packet.rows.size(), 2u);  // the empty places stay out
  EXPECT_EQ(read.packet.rows[0].name, "Ada");
  EXPECT_EQ(read.packet.rows[1].score, 30);
  // KlinkumL.OWN is the newest packet byte for byte, which is why the forwarding test can compare
  // a bundle's content with it.
  EXPECT_EQ(Slurp(Boards[2].dir / "KlinkumL.OWN"), Slurp(Boards[2].dir / "out" / "00200002.KLP"));
  struct stat info;
  ASSERT_EQ(stat((Boards[2].dir / "league.key").string().c_str(), &info), 0);
}

TEST_F(LeagueTest, AMissingKeyIsALineInTheLogAndTheGameGoesOn) {
  if (!SigningAvailable()) GTEST_SKIP() << "this build cannot sign";
  fs::remove(Boards[2].dir / "league.key");
  // The log is set up before the game, so that the line about the key has a file to go to.
  SetDoorLogName((Boards[2].dir / "Klinkum.LOG").string());
  LogCallStart();
  Play(2, "ADA", 40);
  EXPECT_TRUE(Files(Boards[2].dir / "out").empty());
  EXPECT_TRUE(fs::exists(Boards[2].dir / "Klinkum.BUL"));
  EXPECT_NE(Log(2).find("league packet not written: league.key is missing (make one with "
                        "--league-keygen)\r\n"),
            std::string::npos)
      << Log(2);
}

TEST_F(LeagueTest, ThreeBoardsAgreeOnTheLeaguesTopTen) {
  if (!SigningAvailable()) GTEST_SKIP() << "this build cannot sign";
  const char* names[] = {"ADA", "BOB", "CY", "DI", "ED", "FAY"};
  // Each score is 10 * i + node, so no two are equal and the order does not rest on the tie rules.
  // Fay3 has 53, Fay2 52, Fay1 51, then the Eds and the Dis, which makes Cy3 with 23 the tenth.
  for (int node = 1; node <= 3; node++)
    for (int i = 0; i < 6; i++) Play(node, std::string(names[i]) + std::to_string(node), 10 * i + node);
  // Members send, the coordinator applies and forwards, members receive.
  Mail(2);
  Mail(3);
  EXPECT_EQ(LeagueRun(1), 0);
  // The mail has to go round a second time after the coordinator's run, since what it forwards
  // does not exist before that.
  Mail(2);
  Mail(3);
  EXPECT_EQ(LeagueRun(2), 0);
  EXPECT_EQ(LeagueRun(3), 0);
  std::vector<std::string> rows = BulletinRows(1);
  ASSERT_EQ(rows.size(), 10u);
  EXPECT_EQ(rows[0], "           1. Fay3 (Board 3)" + std::string(28, ' ') + "        53");
  EXPECT_EQ(rows[1].substr(0, 28), "           2. Fay2 (Board 2)");
  EXPECT_EQ(rows[9].substr(0, 28), "          10. Cy3 (Board 3) ");
  // The members' tables are compared whole with the coordinator's, so a difference in any place,
  // score or board name would show.
  EXPECT_EQ(BulletinRows(2), rows);
  EXPECT_EQ(BulletinRows(3), rows);
  EXPECT_NE(Slurp(Boards[3].dir / "KlinkumLG.BLT").find("Fay3 (Board 3)"), std::string::npos);
  // Not one fault line on any board: a full exchange is silent.
  EXPECT_EQ(Log(1) + Log(2) + Log(3), "");
  // Everything applied was removed; members' own Outbound is the mailer's.
  EXPECT_TRUE(Files(Boards[1].dir / "in").empty());
  EXPECT_TRUE(Files(Boards[2].dir / "in").empty());
  EXPECT_TRUE(Files(Boards[1].dir / "out").empty());
}

// A run has no call to name the board: the roster does.
TEST_F(LeagueTest, TheLeaguesPageNamesTheBoard) {
  if (!SigningAvailable()) GTEST_SKIP() << "this build cannot sign";
  Play(2, "ADA", 40);
  ASSERT_TRUE(fs::exists(Boards[2].dir / "Klinkum.html"));
  EXPECT_EQ(LeagueRun(2), 0);
  std::string page = Slurp(Boards[2].dir / "KlinkumL.html");
  EXPECT_NE(page.find("<title>Klinkum League Top Ten Scores - Board 2</title>"), std::string::npos)
      << page;
  EXPECT_NE(page.find("<h1>Board 2</h1>"), std::string::npos) << page;
}

TEST_F(LeagueTest, TheCoordinatorForwardsToEveryMemberButThePacketsOwn) {
  if (!SigningAvailable()) GTEST_SKIP() << "this build cannot sign";
  // Sequence 5 without 1 to 4 before it is no fault: a packet's number needs to be above the kept
  // one, not next to it.
  std::string fromTwo = Packet(2, 5, {{70, "Two"}}, Boards[2].keys);
  Spit(Boards[1].dir / "in" / "00200005.KLP", fromTwo);
  Play(1, "ONE", 80);  // the coordinator's own packet, in its Outbound
  EXPECT_EQ(LeagueRun(1), 0);
  // One bundle a member, the packets in it as they came.
  const std::string own = Slurp(Boards[1].dir / "KlinkumL.OWN");
  EXPECT_EQ(Files(Dir / "box2").size(), 1u);
  // Board 2 gets the coordinator's packet but not its own back, while board 3 below gets both.
  EXPECT_EQ(Bundled(Dir / "box2"), std::vector<std::string>{own});
  EXPECT_EQ(Files(Dir / "box3").size(), 1u);
  EXPECT_EQ(Bundled(Dir / "box3"), (std::vector<std::string>{own, fromTwo}));
  EXPECT_TRUE(Files(Boards[1].dir / "out").empty());
  // Nothing new: nothing goes out again.
  fs::remove_all(Dir / "box3");
  fs::create_directories(Dir / "box3");
  // The box was emptied so that a second delivery would be seen. The same packet again has
  // sequence 5, which is not above the one kept.
  Spit(Boards[1].dir / "in" / "00200005.KLP", fromTwo);
  EXPECT_EQ(LeagueRun(1), 0);
  EXPECT_TRUE(Files(Dir / "box3").empty());
}

// A member checks each packet of the coordinator's bundle as a packet
// file: the good ones count, a bundle with a refused one is kept in bad/.
TEST_F(LeagueTest, AMemberChecksEachPacketOfABundle) {
  if (!SigningAvailable()) GTEST_SKIP() << "this build cannot sign";
  const std::string good = Packet(2, 5, {{70, "Two"}}, Boards[2].keys),
                    other = Packet(1, 3, {{60, "One"}}, Boards[1].keys);
  std::string tampered = Packet(2, 6, {{90, "Tampered"}}, Boards[2].keys);
  // Turns the signed score 90 into 80. The packet still reads well and its sequence 6 is above the
  // kept 5, so the signature is what stops it.
  tampered[tampered.find("90 Tampered")] = '8';
  const fs::path in = Boards[3].dir / "in";
  Spit(in / "0TQXPC00.KLB", BundleTexts({&good, &other})[0]);
  EXPECT_EQ(LeagueRun(3), 0);
  EXPECT_TRUE(Files(in).empty());
  std::vector<std::string> rows = BulletinRows(3);
  EXPECT_EQ(rows[0].substr(0, 28), "           1. Two (Board 2) ");
  EXPECT_EQ(rows[1].substr(0, 28), "           2. One (Board 1) ");

  // Sequence 4 is above board 1's kept 3, so this replaces "One" with its 60, and 80 then ranks
  // above the 70 of "Two".
  const std::string third = Packet(1, 4, {{80, "Newer One"}}, Boards[1].keys);
  Spit(in / "0TQXPC01.KLB", BundleTexts({&tampered, &third})[0]);
  // Announces one packet and ends there, so the bundle's own form is at fault and no signature
  // comes into it.
  Spit(in / "0TQXPC02.KLB", "Klinkum league bundle 1\nPackets 1\n");
  EXPECT_EQ(LeagueRun(3), 1);
  // The first bundle is kept whole although its second packet was applied, so what was refused can
  // still be looked at.
  EXPECT_EQ(Files(in / "bad"), (std::vector<std::string>{"0TQXPC01.KLB", "0TQXPC02.KLB"}));
  for (const char* line : {
           " League: Inbound 0TQXPC01.KLB packet 1: the signature is not board 2's\r\n",
           " League: Inbound 0TQXPC01.KLB: 1 of 2 packets refused, the others applied; moved to bad/\r\n",
           " League: Inbound 0TQXPC02.KLB: packet 1 has no Length line that fits; moved to bad/\r\n"})
    EXPECT_NE(Log(3).find(line), std::string::npos) << line << Log(3);
  // The good packet behind the refused one counted: one bad packet does not stop the rest of its
  // bundle.
  EXPECT_EQ(BulletinRows(3)[0].substr(0, 34), "           1. Newer One (Board 1) ");
}

TEST_F(LeagueTest, RefusesWhatItCannotTrustToBad) {
  if (!SigningAvailable()) GTEST_SKIP() << "this build cannot sign";
  std::string good = Packet(2, 5, {{70, "Two"}}, Boards[2].keys);
  std::string tampered = good;
  // The score 70 becomes 79 after signing.
  tampered[tampered.find("70 Two") + 1] = '9';
  Spit(Boards[3].dir / "in" / "00200005.KLP", tampered);
  // Properly signed, but with a key pair made on the spot for board 7. The roster decides who is a
  // member, not the signature alone.
  Spit(Boards[3].dir / "in" / "00700001.klp", Packet(7, 1, {{1, "Stranger"}}, MakeKeyPair()));
  // Says it is from board 1 but is signed with board 2's key: a member's key vouches for that
  // member's packets and no others.
  Spit(Boards[3].dir / "in" / "00100009.KLP", Packet(1, 9, {{1, "Impostor"}}, Boards[2].keys));
  // The last argument is the league number, 8 here. Board and key are right, so the league alone
  // is the reason for refusal.
  Spit(Boards[3].dir / "in" / "00200001.KLP", Packet(2, 1, {{1, "Elsewhere"}}, Boards[2].keys, 8));
  // One byte above the largest size taken.
  Spit(Boards[3].dir / "in" / "00200002.KLP", std::string(kLargestPacket + 1, 'x'));
  Spit(Boards[3].dir / "in" / "NOTE.TXT", "not a packet");
  // A name that would be another path is no packet's.
  Spit(Boards[3].dir / "in" / "..\\x.KLP", Packet(2, 6, {{1, "Path"}}, Boards[2].keys));
  EXPECT_EQ(LeagueRun(3), 1);
  EXPECT_EQ(Files(Boards[3].dir / "in" / "bad"),
            (std::vector<std::string>{"00100009.KLP", "00200001.KLP", "00200002.KLP", "00200005.KLP",
                                      "00700001.klp"}));
  // Files that are not packets by name stay where they are. The list has no "bad" in it because
  // Files leaves directories out.
  EXPECT_EQ(Files(Boards[3].dir / "in"), (std::vector<std::string>{"..\\x.KLP", "NOTE.TXT"}));
  std::string log = Log(3);
  for (const char* line : {
           " League: Inbound 00100009.KLP: the signature is not board 1's; moved to bad/\r\n",
           " League: Inbound 00200001.KLP: a packet of league 8, not of league 7; moved to bad/\r\n",
           " League: Inbound 00200002.KLP: larger than 131072 bytes; moved to bad/\r\n",
           " League: Inbound 00200005.KLP: the signature is not board 2's; moved to bad/\r\n",
           " League: Inbound 00700001.klp: board 7 is not in league.nodes; moved to bad/\r\n",
           " League: Inbound ..\\x5Cx.KLP: a .KLP file whose name is not 8.3 letters and digits, "
           "left there\r\n"})
    EXPECT_NE(log.find(line), std::string::npos) << line;
  // None of the refused rows reached the table, so even the first place is still an empty one.
  EXPECT_EQ(BulletinRows(3)[0].substr(0, 21), "           1. NO NAME");
  // Reported once: the next run has nothing new.
  EXPECT_EQ(LeagueRun(3), 0);
}

TEST_F(LeagueTest, AReplayOrAnOlderPacketChangesNothing) {
  if (!SigningAvailable()) GTEST_SKIP() << "this build cannot sign";
  std::string newer = Packet(2, 6, {{60, "New"}}, Boards[2].keys);
  // The older packet has the higher score, so it would take first place if it were wrongly
  // applied.
  std::string older = Packet(2, 5, {{90, "Old"}}, Boards[2].keys);
  Spit(Boards[3].dir / "in" / "00200006.KLP", newer);
  EXPECT_EQ(LeagueRun(3), 0);
  std::string state = Slurp(Boards[3].dir / "KlinkumL.DAT");
  Spit(Boards[3].dir / "in" / "00200006.KLP", newer);
  Spit(Boards[3].dir / "in" / "00200005.KLP", older);
  EXPECT_EQ(LeagueRun(3), 0);
  // Compared byte for byte: neither the replay of sequence 6 nor the late 5 leaves a trace in the
  // state.
  EXPECT_EQ(Slurp(Boards[3].dir / "KlinkumL.DAT"), state);
  // Packets that change nothing are still used up, so they do not gather in Inbound.
  EXPECT_TRUE(Files(Boards[3].dir / "in").empty());
  EXPECT_EQ(BulletinRows(3)[0].substr(0, 28), "           1. New (Board 2) ");
  EXPECT_EQ(Log(3), "");
}

namespace {

// Months counted from year 0, and back to "YYYY-MM".
int MonthCount(const std::string& month) {
  // The tests need their own copy of this arithmetic, as the one in league_state.cc is in an
  // unnamed namespace.
  return std::stoi(month.substr(0, 4)) * 12 + std::stoi(month.substr(5, 2)) - 1;
}

std::string MonthKeyOf(int months) {
  char text[16];
  std::snprintf(text, sizeof text, "%04d-%02d", months / 12, months % 12 + 1);
  return text;
}

}  // namespace

TEST_F(LeagueTest, APacketOfAnotherMonthIsKeptForItsMonth) {
  if (!SigningAvailable()) GTEST_SKIP() << "this build cannot sign";
  const std::string month = MonthKey({.date = DateText(), .time = ""});
  const int now = MonthCount(month);
  // Last month's 90 would beat this month's 10 if the months were mixed in one table.
  Spit(Boards[3].dir / "in" / "00200003.KLP", Packet(2, 3, {{90, "Last Month"}}, Boards[2].keys, 7, MonthKeyOf(now - 1)));
  Spit(Boards[3].dir / "in" / "00200004.KLP", Packet(2, 4, {{10, "This Month"}}, Boards[2].keys));
  EXPECT_EQ(LeagueRun(3), 0);
  EXPECT_EQ(BulletinRows(3)[0].substr(0, 35), "           1. This Month (Board 2) ");
  LeagueState state;
  ASSERT_TRUE(ParseState(Slurp(Boards[3].dir / "KlinkumL.DAT"), state));
  // Both packets are from board 2, yet they do not replace each other: a snapshot is kept for each
  // board and month.
  EXPECT_EQ(state.snapshots.size(), 2u);
  Spit(Boards[3].dir / "in" / "00200005.KLP",
       Packet(2, 5, {{90, "Next Month"}}, Boards[2].keys, 7, MonthKeyOf(now + 1)));
  // One month ahead is the furthest a packet may be. It is kept in the state but stays off the
  // current table.
  EXPECT_EQ(LeagueRun(3), 0);
  ASSERT_TRUE(ParseState(Slurp(Boards[3].dir / "KlinkumL.DAT"), state));
  EXPECT_EQ(state.snapshots.size(), 3u);
  EXPECT_EQ(BulletinRows(3)[0].substr(0, 35), "           1. This Month (Board 2) ");
}

// Months to come past the next one would be kept for ever and forwarded,
// months older than the state keeps forwarded on every replay: refused
// with their line, and a state that holds one loses it.
TEST_F(LeagueTest, APacketForAMonthAfterTheNextOrBeforeTheKeptOnesIsRefused) {
  if (!SigningAvailable()) GTEST_SKIP() << "this build cannot sign";
  const std::string month = MonthKey({.date = DateText(), .time = ""});
  // The packets below sit on both sides of each limit: now + 2 and 2999-12 are too late, now - 13
  // is too old, and now - 12 is just taken. Their sequences, 2 to 6, tell them apart afterwards.
  const int now = MonthCount(month);
  Spit(Boards[1].dir / "in" / "00200002.KLP", Packet(2, 2, {{50, "Later"}}, Boards[2].keys, 7, MonthKeyOf(now + 2)));
  Spit(Boards[1].dir / "in" / "00200003.KLP", Packet(2, 3, {{60, "Far"}}, Boards[2].keys, 7, "2999-12"));
  Spit(Boards[1].dir / "in" / "00200004.KLP", Packet(2, 4, {{70, "Now"}}, Boards[2].keys));
  Spit(Boards[1].dir / "in" / "00200005.KLP", Packet(2, 5, {{80, "Kept"}}, Boards[2].keys, 7, MonthKeyOf(now - 12)));
  Spit(Boards[1].dir / "in" / "00200006.KLP", Packet(2, 6, {{90, "Old"}}, Boards[2].keys, 7, MonthKeyOf(now - 13)));
  EXPECT_EQ(LeagueRun(1), 1);
  EXPECT_EQ(Files(Boards[1].dir / "in" / "bad"),
            (std::vector<std::string>{"00200002.KLP", "00200003.KLP", "00200006.KLP"}));
  EXPECT_NE(Log(1).find(": a packet for " + MonthKeyOf(now - 13) + ", before the oldest month this board keeps " +
                        MonthKeyOf(now - 12) + "; moved to bad/\r\n"),
            std::string::npos)
      << Log(1);
  for (const std::string& far : {MonthKeyOf(now + 2), std::string("2999-12")})
    EXPECT_NE(Log(1).find(": a packet for " + far + ", after this board's next month " + MonthKeyOf(now + 1) +
                          "; moved to bad/\r\n"),
              std::string::npos)
        << Log(1);
  // Refused packets are not forwarded either: of the five, sequences 4 and 5 go on to board 3. The
  // count is asserted first because the next lines index into the list.
  ASSERT_EQ(Bundled(Dir / "box3").size(), 2u);
  EXPECT_EQ(ParsePacket(Bundled(Dir / "box3")[0]).packet.sequence, 4);
  EXPECT_EQ(ParsePacket(Bundled(Dir / "box3")[1]).packet.sequence, 5);
  LeagueState state;
  ASSERT_TRUE(ParseState(Slurp(Boards[1].dir / "KlinkumL.DAT"), state));
  ASSERT_EQ(state.snapshots.size(), 2u);
  // The oldest month the state keeps is still taken.
  EXPECT_EQ(state.snapshots[0].month == month ? state.snapshots[1].month : state.snapshots[0].month,
            MonthKeyOf(now - 12));

  // A state written before such packets were refused.
  state.snapshots.push_back({.board = 3, .month = "2999-12", .sequence = 1, .rows = {{5, "Old"}}});
  // Board 3 sorts after the snapshots of board 2, so appending kept the order. Out of order,
  // ParseState would refuse the text and there would be nothing to prune.
  Spit(Boards[1].dir / "KlinkumL.DAT", StateText(state));
  // Nothing is waiting in Inbound, so the run drops the far month from the state by itself, and
  // doing so is no fault.
  EXPECT_EQ(LeagueRun(1), 0);
  ASSERT_TRUE(ParseState(Slurp(Boards[1].dir / "KlinkumL.DAT"), state));
  EXPECT_EQ(state.snapshots.size(), 2u);
}

TEST_F(LeagueTest, ABadSettingIsReportedOnceWithItsFileAndLine) {
  if (!SigningAvailable()) GTEST_SKIP() << "this build cannot sign";
  WriteSettings(Boards[2], "Colour red\n");
  EXPECT_EQ(LeagueRun(2), 1);
  EXPECT_NE(Log(2).find(" League: league.cfg line 5: unknown key Colour\r\n"), std::string::npos);
  EXPECT_EQ(LeagueRun(2), 0);
  // The second search starts one past the first hit, so npos means the log names the key just once
  // after two runs.
  EXPECT_EQ(Log(2).find("Colour", Log(2).find("Colour") + 1), std::string::npos);
  // Mended and broken again: new again.
  WriteSettings(Boards[2]);
  // This run without the fault makes the board forget it. Without it, the next bad setting would
  // count as already reported.
  EXPECT_EQ(LeagueRun(2), 0);
  WriteSettings(Boards[2], "Colour red\n");
  EXPECT_EQ(LeagueRun(2), 1);
}

TEST_F(LeagueTest, OnFaultGetsTheNewFaultsWithoutAShell) {
  if (!SigningAvailable()) GTEST_SKIP() << "this build cannot sign";
  // The command has two blanks in a row, quotes and a shell substitution, to show that none of
  // them has a special meaning.
  WriteSettings(Boards[2], "OnFault tell-sysop  --league \"$(rm -rf /)\"\n");
  Spit(Boards[2].dir / "in" / "00300001.KLP", "Klinkum league packet 1\n; rm -rf /\n");
  EXPECT_EQ(LeagueRun(2), 1);
  ASSERT_EQ(System.ProgramsRun.size(), 1u);
  // The line is split at blanks and nothing else: the double blank gives no empty argument, and
  // the quotes and "$(" reach the program as plain characters.
  EXPECT_EQ(System.ProgramsRun[0].argv,
            (std::vector<std::string>{"tell-sysop", "--league", "\"$(rm", "-rf", "/)\""}));
  EXPECT_EQ(System.ProgramsRun[0].variable, "KLINKUM_LEAGUE_FAULTS");
  // The faults travel in an environment variable, not in the arguments. The text names the file
  // and what is wrong with it, and does not quote the line that was found.
  EXPECT_EQ(System.ProgramsRun[0].value,
            "Inbound 00300001.KLP: no League line where it belongs; moved to bad/\n");
  EXPECT_EQ(LeagueRun(2), 0);
  // No new fault, so the program is not started a second time.
  EXPECT_EQ(System.ProgramsRun.size(), 1u);
}

TEST_F(LeagueTest, ABoardOffTheNetworkCatchesUpFromTheNextPacket) {
  if (!SigningAvailable()) GTEST_SKIP() << "this build cannot sign";
  Play(2, "ADA", 10);
  Play(2, "BOB", 20);
  Play(2, "CY", 30);
  // Board 3 was away: the first two packets never reached it.
  fs::remove(Boards[2].dir / "out" / "00200001.KLP");
  // Sequence 3 is now the one packet left to send. It holds the whole month, Cy 30, Bob 20 and Ada
  // 10, not just the last game.
  fs::remove(Boards[2].dir / "out" / "00200002.KLP");
  Mail(2);
  EXPECT_EQ(LeagueRun(1), 0);
  Mail(3);
  EXPECT_EQ(LeagueRun(3), 0);
  std::vector<std::string> rows = BulletinRows(3);
  EXPECT_EQ(rows[0].substr(0, 26), "           1. Cy (Board 2)");
  // Ada's score was first sent in packet 1, which was lost, yet it is here.
  EXPECT_EQ(rows[2].substr(0, 27), "           3. Ada (Board 2)");
}

TEST_F(LeagueTest, AKeyOthersMayReadOrNoKeyIsAFault) {
  if (!SigningAvailable()) GTEST_SKIP() << "this build cannot sign";
  // Read permission for the group is enough to be a fault, even with no right to write.
  fs::permissions(Boards[2].dir / "league.key", fs::perms::owner_read | fs::perms::group_read);
  EXPECT_EQ(LeagueRun(2), 1);
  EXPECT_NE(Log(2).find(" League: league.key may be read by others than its owner: chmod 600 "
                        "league.key"),
            std::string::npos)
      << Log(2);
  fs::remove(Boards[2].dir / "league.key");
  // fs::remove takes a directory away just when it is empty, which holds here because board 2 has
  // played no game.
  fs::remove(Boards[2].dir / "out");
  // Two new faults in one run, each with its own line in the log.
  EXPECT_EQ(LeagueRun(2), 1);
  EXPECT_NE(Log(2).find(" League: Outbound directory out is missing: this board's games write no "
                        "packets\r\n"),
            std::string::npos);
  EXPECT_NE(Log(2).find(" League: league.key is missing: this board's games write no packets"),
            std::string::npos);
  // Key and directory are still missing, but both were reported by the run before.
  EXPECT_EQ(LeagueRun(2), 0);
}

TEST_F(LeagueTest, TheCommandsOfTheProgram) {
  if (!SigningAvailable()) GTEST_SKIP() << "this build cannot sign";
  EXPECT_EQ(RunLeagueCommand({"LOCAL"}), -1);
  // -1 means that the arguments are no league command. An extra word is enough for that, even
  // after a known option.
  EXPECT_EQ(RunLeagueCommand({"--league-run", "x"}), -1);
  fs::create_directories(Dir / "fresh");
  // The commands work on the current directory, so the test moves to an empty one with neither
  // settings nor key.
  fs::current_path(Dir / "fresh");
  EXPECT_EQ(RunLeagueCommand({"--league-run"}), 1);  // no league.cfg
  EXPECT_EQ(RunLeagueCommand({"--league-keygen"}), 0);
  struct stat info;
  ASSERT_EQ(stat("league.key", &info), 0);
  // The mask drops the file type bits, leaving read and write for the owner alone, the mode that a
  // league run asks for.
  EXPECT_EQ(info.st_mode & 0777, 0600u);
  std::string key = Slurp("league.key");
  // A second call refuses to replace the key. A new one would no longer match the public key that
  // the other boards have in their rosters.
  EXPECT_EQ(RunLeagueCommand({"--league-keygen"}), 1);
  EXPECT_EQ(Slurp("league.key"), key);
  // The current directory belongs to the whole process, so it is set back before the test ends.
  fs::current_path(Dir);
}

}  // namespace klinkum::game
