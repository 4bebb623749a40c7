/*
 * Checks that packets and bundles survive writing and reading unchanged, that malformed input is
 * refused with an exact reason, and that snapshots merge into one league ranking. A signed test
 * starts from Sample, signs it with a fresh key pair and hands the bytes to ParsePacket, which
 * judges form alone; SignedBy then judges the signature. Reasons and file names are compared
 * letter for letter, so rewording one in the code breaks a test here.
 */
#include "game/league_packet.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "game/league_state.h"
#include "platform/signing.h"

namespace klinkum::game {

namespace {

// The bytes 0x8E and 0x99 are code page 437 letters and not valid UTF-8 here, so converting names
// on the way would show. Tests below search for this text and count its three rows, so a change
// here reaches them too.
LeaguePacket Sample() {
  return {.league = 7, .board = 2, .month = "2026-12", .sequence = 15,
          .rows = {{123, "Jane Doe"}, {98, "J\x8Ergen \x99lm"}, {-4, "Minus"}}};
}

std::string Signed(const LeaguePacket& packet, const KeyPair& keys) {
  return SignedPacket(packet, keys.secretKey);
}

}  // namespace

TEST(SignedPacket, IsTheDocumentedText) {
  if (!SigningAvailable()) GTEST_SKIP() << "this build cannot sign";
  KeyPair keys = MakeKeyPair();
  std::string bytes = Signed(Sample(), keys);
  const std::string body =
      "Klinkum league packet 1\nLeague 7\nBoard 2\nMonth 2026-12\nSequence 15\nRows 3\n"
      "123 Jane Doe\n98 J\x8Ergen \x99lm\n-4 Minus\n";
  // Stops the test when the text is too short, before the next substr could throw on a start past
  // its end.
  ASSERT_EQ(bytes.substr(0, body.size()), body);
  EXPECT_EQ(bytes.substr(body.size(), 10), "Signature ");
  // 10 for "Signature ", 128 hex digits for the 64 signature bytes, 1 for the line feed.
  EXPECT_EQ(bytes.size(), body.size() + 10 + 128 + 1);
  PacketRead read = ParsePacket(bytes);
  ASSERT_TRUE(read.ok) << read.reason;
  EXPECT_TRUE(SignedBy(read, keys.publicKey));
  EXPECT_FALSE(SignedBy(read, MakeKeyPair().publicKey));
  EXPECT_EQ(read.packet.board, 2);
  EXPECT_EQ(read.packet.sequence, 15);
  ASSERT_EQ(read.packet.rows.size(), 3u);
  EXPECT_EQ(read.packet.rows[1].name, "J\x8Ergen \x99lm");
  EXPECT_EQ(read.packet.rows[2].score, -4);
}

// One byte changed anywhere: the form or the signature no longer holds.
TEST(ParsePacket, NoChangedByteGetsThrough) {
  KeyPair keys = MakeKeyPair();
  const std::string bytes = Signed(Sample(), keys);
  for (size_t at = 0; at < bytes.size(); at++) {
    // 0x20 swaps the case of a letter: "Jane" becomes "jane", still a good name, so only the
    // signature can catch it. In the signature itself "a" becomes "A", which decodes to the same
    // value, so there the form has to refuse it. 0x80 turns ASCII into high bytes, which names may
    // hold.
    for (unsigned char flip : {0x01, 0x20, 0x80}) {
      std::string tampered = bytes;
      tampered[at] = static_cast<char>(tampered[at] ^ flip);
      PacketRead read = ParsePacket(tampered);
      EXPECT_FALSE(read.ok && SignedBy(read, keys.publicKey)) << "byte " << at << " ^ " << int(flip);
    }
  }
  // Here the signed text and the hex digits are intact, so only the strict form can refuse the
  // missing or extra line feed.
  EXPECT_FALSE(ParsePacket(bytes.substr(0, bytes.size() - 1)).ok);
  EXPECT_FALSE(ParsePacket(bytes + "\n").ok);
}

TEST(ParsePacket, RefusesWhatItDoesNotExpect) {
  if (!SigningAvailable()) GTEST_SKIP() << "this build cannot sign";
  KeyPair keys = MakeKeyPair();
  // Changes the packet before signing: the writer puts out-of-bounds values down as they are, and
  // refusing them is left to the reader.
  auto with = [&](auto change) {
    LeaguePacket packet = Sample();
    change(packet);
    return Signed(packet, keys);
  };
  std::string good = Signed(Sample(), keys);
  // Edits the finished text, first match only, so the signature no longer fits; ParsePacket does
  // not look at that. `from` must occur in the packet, or replace throws.
  auto replaced = [&](const std::string& from, const std::string& to) {
    std::string bytes = good;
    bytes.replace(bytes.find(from), from.size(), to);
    return bytes;
  };
  // Each reason names the first check that fails. With "Rows 4" the reader takes the Signature
  // line for the fourth row, hence "row 4 is no score and name".
  struct Row {
    const char* name;
    std::string bytes;
    std::string reason;
  } rows[] = {
      {"another format", replaced("packet 1", "packet 2"), "not a league packet of this version"},
      {"CR LF line ends", replaced("League 7\n", "League 7\r\n"), "League out of bounds"},
      {"league 0", with([](LeaguePacket& p) { p.league = 0; }), "League out of bounds"},
      {"board 1000", with([](LeaguePacket& p) { p.board = 1000; }), "Board out of bounds"},
      {"month 13", with([](LeaguePacket& p) { p.month = "2026-13"; }), "no month of the form YYYY-MM"},
      {"a month that is a path", with([](LeaguePacket& p) { p.month = "../../x"; }),
       "no month of the form YYYY-MM"},
      {"sequence 0", with([](LeaguePacket& p) { p.sequence = 0; }), "Sequence out of bounds"},
      {"too many rows", with([](LeaguePacket& p) { p.rows.assign(kMostRows + 1, {1, "A"}); }),
       "Rows out of bounds"},
      {"fewer rows than counted", replaced("Rows 3", "Rows 4"), "row 4 is no score and name"},
      {"a control byte in a name", with([](LeaguePacket& p) { p.rows[0].name = "Ja\x1B[2Jne"; }),
       "row 1 is no score and name"},
      {"a name too long", with([](LeaguePacket& p) { p.rows[0].name = std::string(kLongestName + 1, 'x'); }),
       "row 1 is no score and name"},
      {"an empty name", with([](LeaguePacket& p) { p.rows[0].name = ""; }), "row 1 is no score and name"},
      {"no signature", good.substr(0, good.find("Signature")), "no Signature line where it belongs"},
      {"upper-case signature", replaced("Signature ", "Signature A"), "the signature is not 128 lower-case hex digits"},
      {"oversize", std::string(kLargestPacket + 1, 'x'), "larger than 131072 bytes"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    PacketRead read = ParsePacket(row.bytes);
    EXPECT_EQ(read.ok, row.reason.empty());
    EXPECT_EQ(read.reason, row.reason);
  }
  // Scores span exactly int32_t: 2147483647 and -2147483648 pass, one more than the largest is
  // refused.
  EXPECT_TRUE(ParsePacket(replaced("123 Jane", "2147483647 Jane")).ok);
  std::string big = replaced("123 Jane", "2147483648 Jane");
  EXPECT_EQ(ParsePacket(big).reason, "row 1 is no score and name");
  EXPECT_TRUE(ParsePacket(replaced("-4 Minus", "-2147483648 Minus")).ok);
}

TEST(ParseBundle, GivesBackThePacketsOfTheDocumentedText) {
  // Both are 13 bytes, one with a line feed and one with a zero byte inside: the Length line alone
  // marks where a packet ends.
  const std::string one = "first packet\n", two = std::string("second\0packet", 13);
  const std::vector<std::string> bundles = BundleTexts({&one, &two});
  ASSERT_EQ(bundles.size(), 1u);
  EXPECT_EQ(bundles[0], "Klinkum league bundle 1\nPackets 2\nLength 13\nfirst packet\nLength 13\n" + two);
  BundleRead read = ParseBundle(bundles[0]);
  ASSERT_TRUE(read.ok) << read.reason;
  EXPECT_EQ(read.packets, (std::vector<std::string>{one, two}));
}

TEST(ParseBundle, RefusesWhatItDoesNotExpect) {
  const std::string head = "Klinkum league bundle 1\n";
  const struct {
    std::string bytes;
    const char* reason;
  } cases[] = {
      {"Klinkum league bundle 2\nPackets 1\nLength 1\nx", "not a league bundle of this version"},
      {head + "Packets 0\n", "no Packets line where it belongs"},
      {head + "Packets 1001\n", "no Packets line where it belongs"},
      {head + "Packets 01\nLength 1\nx", "no Packets line where it belongs"},
      {head + "Packets 1\nLength 2\nx", "packet 1 has no Length line that fits"},
      {head + "Packets 2\nLength 1\nx", "packet 2 has no Length line that fits"},
      {head + "Packets 1\nLength 131073\n" + std::string(131073, 'x'), "packet 1 has no Length line that fits"},
      {head + "Packets 1\nLength 1\nxy", "bytes after its last packet"},
      {head + std::string(kLargestBundle, 'x'), "larger than 16777216 bytes"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.reason);
    BundleRead read = ParseBundle(c.bytes);
    EXPECT_FALSE(read.ok);
    EXPECT_EQ(read.reason, c.reason);
    // Holds also where packet 1 was good and packet 2 failed: a refused bundle hands out nothing.
    EXPECT_TRUE(read.packets.empty());
  }
}

// Past a bound the packets go on in the next bundle, each whole.
TEST(BundleTexts, SplitsWhereOneWouldPassABound) {
  const std::string small = "p", large(kLargestPacket, 'L');
  // 1001 packets pass the count bound by one. 130 of 131072 bytes pass the size bound: 128 alone
  // would fill all 16777216 bytes, leaving no room for the header lines, so at most 127 fit.
  std::vector<const std::string*> many(kMostBundled + 1, &small), big(130, &large);
  for (const auto& packets : {many, big}) {
    std::vector<std::string> bundles = BundleTexts(packets);
    ASSERT_EQ(bundles.size(), 2u);
    size_t count = 0;
    for (const std::string& bundle : bundles) {
      EXPECT_LE(static_cast<int64_t>(bundle.size()), kLargestBundle);
      BundleRead read = ParseBundle(bundle);
      ASSERT_TRUE(read.ok) << read.reason;
      count += read.packets.size();
    }
    EXPECT_EQ(count, packets.size());
  }
  // No packets give no bundle at all, not one that says "Packets 0", which the reader refuses.
  EXPECT_TRUE(BundleTexts({}).empty());
}

TEST(BundleFileName, IsEightThreeAndNewEachSecond) {
  EXPECT_EQ(BundleFileName(0, 0), "00000000.KLB");
  // 1798761600 is 0TQXPC0 in seven base-36 digits, and count 35 is the last single digit, Z.
  EXPECT_EQ(BundleFileName(1798761600, 35), "0TQXPC0Z.KLB");
  EXPECT_NE(BundleFileName(1798761600, 0), BundleFileName(1798761601, 0));
}

TEST(PacketFileName, IsEightThreeAndUniquePerBoardAndSequence) {
  EXPECT_EQ(PacketFileName(2, 15), "0020000F.KLP");
  // 999 is 3E7 in hex, and 36^5 - 1 = 60466175 is the highest sequence five base-36 digits can
  // tell apart.
  EXPECT_EQ(PacketFileName(999, 36LL * 36 * 36 * 36 * 36 - 1), "3E7ZZZZZ.KLP");
  std::set<std::string> names;
  for (int board : {1, 2, 17, 999})
    for (long long sequence = 1; sequence <= 2000; sequence++) names.insert(PacketFileName(board, sequence));
  EXPECT_EQ(names.size(), 4u * 2000u);
}

TEST(PacketName, DropsControlBytesAndCutsLongNames) {
  // Only the escape byte goes, the printable "[31m" stays; spaces at both ends are trimmed too.
  EXPECT_EQ(PacketName("  Jane\x1B[31m Doe "), "Jane[31m Doe");
  EXPECT_EQ(PacketName(std::string(100, 'x')), std::string(kLongestName, 'x'));
  EXPECT_EQ(PacketName("\x07"), "");
}

TEST(ApplySnapshot, TheNewestSequenceOfEachBoardAndMonthWins) {
  LeagueState state;
  LeaguePacket first = Sample();
  EXPECT_TRUE(ApplySnapshot(state, first));
  EXPECT_FALSE(ApplySnapshot(state, first));  // twice
  LeaguePacket newer = first;
  newer.sequence = 16;
  newer.rows = {{200, "Only One"}};
  EXPECT_TRUE(ApplySnapshot(state, newer));
  EXPECT_FALSE(ApplySnapshot(state, first));  // older after newer
  LeaguePacket otherMonth = first;
  otherMonth.month = "2026-11";
  // Lower than December's 16 yet taken, since sequences are compared within one month.
  otherMonth.sequence = 3;
  EXPECT_TRUE(ApplySnapshot(state, otherMonth));
  ASSERT_EQ(state.snapshots.size(), 2u);
  std::vector<LeaguePlace> december = LeagueTopTen(state, "2026-12");
  // The newer snapshot had one row, so the older one's three are gone, not merged.
  ASSERT_EQ(december.size(), 1u);
  EXPECT_EQ(december[0].name, "Only One");
  EXPECT_EQ(LeagueTopTen(state, "2026-11").size(), 3u);

  LeagueState back;
  ASSERT_TRUE(ParseState(StateText(state), back));
  EXPECT_EQ(StateText(back), StateText(state));
  EXPECT_FALSE(ParseState(StateText(state).substr(1), back));

  DropOldMonths(state, "2027-11");
  EXPECT_EQ(state.snapshots.size(), 2u);  // twelve months back: kept
  DropOldMonths(state, "2027-12");
  EXPECT_EQ(state.snapshots.size(), 1u);
  DropOldMonths(state, "2029-01");
  EXPECT_TRUE(state.snapshots.empty());
}

TEST(LeagueTopTen, RanksTheWholeLeagueAlikeOnEveryBoard) {
  LeagueState state;
  for (int board = 1; board <= 3; board++) {
    // Packets arrive from board 3 down to 1, so equal scores ranked by board number cannot come
    // from arrival order.
    LeaguePacket packet{.league = 7, .board = 4 - board, .month = "2026-12", .sequence = 1, .rows = {}};
    for (int i = 0; i < 5; i++) packet.rows.push_back({10 * i + board % 2, "P" + std::to_string(i)});
    ApplySnapshot(state, packet);
  }
  std::vector<LeaguePlace> top = LeagueTopTen(state, "2026-12");
  ASSERT_EQ(top.size(), 10u);
  // 41 on boards 1 and 3, 40 on board 2, then 31, 31, 30 ...
  EXPECT_EQ(top[0].score, 41);
  EXPECT_EQ(top[0].board, 1);
  EXPECT_EQ(top[1].board, 3);
  EXPECT_EQ(top[2].score, 40);
  EXPECT_EQ(top[8].score, 20);
  // Boards 1 and 3 both have an 11; the tenth place goes to the lower board and the other is cut.
  EXPECT_EQ(top[9].score, 11);
  EXPECT_EQ(top[9].board, 1);
}

}  // namespace klinkum::game
