// A league of three boards on this machine, set up as the league page's guide
// says: keys from `klinkum --league-keygen`, one roster, league.cfg per
// board, each board's binkd on a loopback port. Games are played through
// the real program as a BBS starts it; the league runs and the polls come
// in the order cron gives them.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <map>
#include <regex>
#include <string>
#include <vector>

#include "tests/support/binkd_boards.h"
#include "tests/support/door_files.h"
#include "tests/support/door_process.h"
#include "tests/support/game_play.h"
#include "tests/support/program_run.h"

namespace {

namespace fs = std::filesystem;
using std::chrono::milliseconds;
using Names = std::vector<std::string>;

const char* const kBoardNames[] = {"", "The Coordinator's Board", "Harbour Lights BBS",
                                   "The Lighthouse"};

// Earlier games of the month on each board: the score file's ten places.
const std::vector<std::pair<int, std::string>> kSeeds[] = {
    {},
    {{96, "Ann Able"}, {61, "Cal Coe"}, {30, "Eve East"}, {12, "Gus Gray"}},
    {{93, "Bob Birch"}, {55, "Dot Dale"}, {27, "Fay Fern"}, {9, "Hal Hill"}},
    {{88, "Ivy Inch"}, {47, "Jim Jay"}, {21, "Kit Kale"}, {6, "Lou Lark"}},
};

std::string ScoreFileText(const std::vector<std::pair<int, std::string>>& places) {
  std::string text = "Klinkum.BLT\r\n";
  for (size_t place = 0; place < 10; place++) {
    text += place < places.size()
                ? " " + std::to_string(places[place].first) + " ," + places[place].second + "\r\n"
                : " 0 ,NO NAME\r\n";
  }
  return text;
}

struct Row {
  int score = 0;
  std::string name, board;
  bool operator==(const Row&) const = default;
};

void PrintTo(const Row& row, std::ostream* out) {
  *out << row.score << " " << row.name << " (" << row.board << ")";
}

// A board's month as its own score file holds it.
std::vector<Row> MonthOf(const BinkdBoard& board) {
  std::vector<Row> rows;
  std::vector<std::string> lines = SplitLines(ReadBytes(board.door + "/Klinkum.BUL"));
  for (size_t i = 1; i < lines.size() && i <= 10; i++) {
    size_t comma = lines[i].find(',');
    if (comma == std::string::npos) continue;
    Row row{std::atoi(lines[i].c_str()), lines[i].substr(comma + 1), kBoardNames[board.node]};
    if (row.score > 0 && row.name != "NO NAME") rows.push_back(row);
  }
  return rows;
}

// Every row of the boards' months, highest first.
std::vector<Row> LeagueRows(const std::vector<std::vector<Row>>& months) {
  std::vector<Row> all;
  for (const auto& month : months) all.insert(all.end(), month.begin(), month.end());
  std::stable_sort(all.begin(), all.end(),
                   [](const Row& a, const Row& b) { return a.score > b.score; });
  return all;
}

// The places of a plain league bulletin, "NO NAME" where nobody is yet.
std::vector<Row> BulletinRows(const std::string& bulletin) {
  static const std::regex place(R"(^\s*[0-9]+\.\s+(.*?)\s+(-?[0-9]+)\s*$)");
  static const std::regex label(R"((.*) \((.*)\))");
  std::vector<Row> rows;
  for (const std::string& line : SplitLines(bulletin)) {
    std::smatch m, name;
    if (!std::regex_match(line, m, place)) continue;
    const std::string text = m[1];
    if (std::regex_match(text, name, label)) {
      rows.push_back({std::stoi(m[2]), name[1], name[2]});
    } else {
      rows.push_back({std::stoi(m[2]), text, ""});
    }
  }
  return rows;
}

// A bulletin's "Last updated on 12-25-2026 at 13:00" taken out.
std::string WithoutUpdateMoment(const std::string& bulletin) {
  static const std::regex moment("[0-9]{2}-[0-9]{2}-[0-9]{4} at [0-9]{2}:[0-9]{2}");
  return std::regex_replace(bulletin, moment, "(moment)");
}

// Only rows above place 10's score, all of them, and rows that score it:
// the ten best of `all` (every row, highest first) in any order among equal
// scores, with ties for place 10 whichever the bulletin took. The places
// nobody holds yet are "NO NAME".
void ExpectTheTenBest(const std::vector<Row>& shown, std::vector<Row> all) {
  EXPECT_TRUE(std::is_sorted(shown.begin(), shown.end(),
                             [](const Row& a, const Row& b) { return a.score > b.score; }));
  ASSERT_EQ(shown.size(), 10u);
  while (all.size() < 10) all.push_back({0, "NO NAME", ""});
  const int tenth = all[9].score;
  auto above = [&](std::vector<Row> rows) {
    std::erase_if(rows, [&](const Row& row) { return row.score <= tenth; });
    std::sort(rows.begin(), rows.end(), [](const Row& a, const Row& b) {
      return a.score != b.score ? a.score > b.score : a.name + a.board < b.name + b.board;
    });
    return rows;
  };
  EXPECT_EQ(above(shown), above(all));
  for (const Row& row : shown) {
    EXPECT_GE(row.score, tenth);
    EXPECT_NE(std::find(all.begin(), all.end(), row), all.end()) << ::testing::PrintToString(row);
  }
}

// Three boards joined by binkd, each with its keys, the roster and its
// league.cfg, and a month of earlier games.
class BinkdLeague : public ::testing::Test {
 protected:
  void SetUp() override {
    if (BinkdProgram().empty()) GTEST_SKIP() << "binkd is not installed (deps.sh league)";
    if (FakeTimeLibrary().empty()) GTEST_SKIP() << "libfaketime is not installed";
    ASSERT_TRUE(boards_.Started()) << boards_.Log(1) << boards_.Log(2) << boards_.Log(3);
    std::string roster;
    for (int node = 1; node <= 3; node++) {
      const BinkdBoard& board = boards_.Board(node);
      ProgramResult keygen = Klinkum(node, "--league-keygen");
      ASSERT_EQ(keygen.exitCode, 0) << keygen.output << keygen.errorOutput;
      std::smatch key;
      ASSERT_TRUE(std::regex_match(keygen.output, key, std::regex("(Key [0-9a-f]{64})\r?\n")))
          << keygen.output;
      EXPECT_EQ(fs::status(board.door + "/league.key").permissions() & fs::perms::all,
                fs::perms::owner_read | fs::perms::owner_write);
      roster += (node > 1 ? "\n" : "") + std::string("Node ") + std::to_string(node) +
                "\nName " + kBoardNames[node] + "\nAddress " + board.address + "\n" +
                key[1].str() + "\n";
      WriteBytes(board.door + "/league.cfg", LeagueConfig(node, 7));
      WriteBytes(board.door + "/Klinkum.BUL", ScoreFileText(kSeeds[node]));
    }
    for (int node = 1; node <= 3; node++) WriteBytes(Door(node) + "/league.nodes", roster);
  }

  std::string Door(int node) const { return boards_.Board(node).door; }

  std::string LeagueConfig(int node, int league) const {
    const BinkdBoard& board = boards_.Board(node);
    std::string text = "# League " + std::to_string(league) + ", as the league page sets it up\n";
    text += "LeagueNumber " + std::to_string(league) + "\nBoardNode " + std::to_string(node) +
            "\nInbound " + board.inbound + "\nOutbound " + board.outbound + "\n";
    for (const auto& [member, route] : board.routes)
      text += "Route " + std::to_string(member) + " " + route + "\n";
    return text;
  }

  ProgramResult Klinkum(int node, const std::string& option) {
    return RunProgram({.program = KlinkumBinary(), .arguments = {option}, .directory = Door(node)});
  }

  ProgramResult LeagueRun(int node) { return Klinkum(node, "--league-run"); }

  // One whole game by `caller` on the board, through a pty as the BBS
  // starts the door, every throw answered with `force`. The board's
  // directory is the door's: its files go in before the call and come back
  // after it.
  int PlayGame(int node, const std::string& caller, const std::string& force) {
    DoorProcess door;
    fs::copy(Door(node), door.WorkDir(), fs::copy_options::recursive);
    std::vector<std::string> doorSys = DoorSysLines();
    doorSys[9] = caller;
    door.WriteFile("DOOR.CFG", CrLfText(ConfigLines(door.Path("DOOR.SYS"))));
    door.WriteFile("DOOR.SYS", CrLfText(doorSys));
    door.Start({.program = KlinkumBinary(), .arguments = {"DOOR.CFG"}, .environment = FastClock(40)});
    int score = -1;
    [&] {
      GoToForcePrompt(door);
      if (::testing::Test::HasFatalFailure()) return;
      score = PlayTwentyFiveThrows(door, false, [&](int) { door.Type(force + "\r"); });
      ASSERT_TRUE(door.WaitForText("Klinkum Top Ten Scores", kLongWait)) << door.Screen();
      ASSERT_TRUE(door.WaitForText("ENTER")) << door.Screen();
      door.Type("\r");
      ASSERT_EQ(door.WaitForExit(kLongWait), 0) << door.Screen() << door.ErrorOutput();
    }();
    for (const auto& entry : fs::directory_iterator(door.WorkDir())) {
      const std::string name = entry.path().filename().string();
      if (name == "DOOR.SYS" || name == "DOOR.CFG") continue;
      fs::copy(entry.path(), Door(node) + "/" + name,
               fs::copy_options::recursive | fs::copy_options::overwrite_existing);
    }
    return score;
  }

  // A whole round as cron makes it: the members deliver, the coordinator
  // runs and forwards, the members fetch and run.
  void Round() {
    for (int member : {2, 3}) ASSERT_TRUE(boards_.Poll(member)) << boards_.Log(member);
    ProgramResult run = LeagueRun(1);
    ASSERT_EQ(run.exitCode, 0) << run.output << run.errorOutput;
    for (int member : {2, 3}) {
      ASSERT_TRUE(boards_.Poll(member)) << boards_.Log(member);
      ProgramResult memberRun = LeagueRun(member);
      ASSERT_EQ(memberRun.exitCode, 0) << memberRun.output << memberRun.errorOutput;
    }
  }

  std::string Bulletin(int node, const char* name = "KlinkumL.BLT") const {
    return ReadBytes(Door(node) + "/" + name);
  }

  // The ten best of the months of the boards that sent theirs (a board's
  // first packet comes with its first game in the league).
  std::vector<Row> Expected(const std::vector<int>& sent = {1, 2, 3}) const {
    std::vector<std::vector<Row>> months;
    for (int node : sent) months.push_back(MonthOf(boards_.Board(node)));
    return LeagueRows(months);
  }

  // Every board's league bulletins: the same bytes but for the minute of
  // the board's own run, the ten best of all.
  void ExpectTheBoardsAgree(const std::vector<int>& sent = {1, 2, 3}) {
    for (const char* name : {"KlinkumL.BLT", "KlinkumLG.BLT"}) {
      SCOPED_TRACE(name);
      const std::string first = WithoutUpdateMoment(Bulletin(1, name));
      EXPECT_NE(first.find("League Top Ten"), std::string::npos) << first;
      EXPECT_EQ(WithoutUpdateMoment(Bulletin(2, name)), first);
      EXPECT_EQ(WithoutUpdateMoment(Bulletin(3, name)), first);
    }
    ExpectTheTenBest(BulletinRows(Bulletin(1)), Expected(sent));
  }

  // Board 2's packet, sent as `bytes`, reaches the coordinator and is
  // refused there: moved to Inbound/bad/ whole, the reason in the log, the
  // run's exit 1 once, nothing forwarded, board 2 not in the league.
  void ExpectRefusedByTheCoordinator(const std::string& packet, const std::string& bytes,
                                     const std::string& reason) {
    ASSERT_TRUE(boards_.Poll(2)) << boards_.Log(2);
    ASSERT_TRUE(WaitForFiles(boards_.Board(1).inbound, {packet}));
    const std::string logBefore = ReadBytes(Door(1) + "/Klinkum.LOG");
    ProgramResult run = LeagueRun(1);
    EXPECT_EQ(run.exitCode, 1) << run.output << run.errorOutput;
    EXPECT_NE(run.errorOutput.find("League: Inbound " + packet + ": " + reason), std::string::npos)
        << "cron mails only what the run prints: " << run.errorOutput;
    EXPECT_EQ(FilesIn(boards_.Board(1).inbound), Names{});
    EXPECT_EQ(FilesIn(boards_.Board(1).inbound + "/bad"), Names{packet});
    EXPECT_EQ(ReadBytes(boards_.Board(1).inbound + "/bad/" + packet), bytes);
    const std::string logAfter = ReadBytes(Door(1) + "/Klinkum.LOG");
    EXPECT_NE(logAfter.find(" League: Inbound " + packet + ": " + reason + "; moved to bad/",
                            logBefore.size()),
              std::string::npos)
        << logAfter;
    EXPECT_EQ(FilesIn(boards_.Board(1).routes.at(3)), Names{}) << "a refused packet went on";
    // Reported once: the next run has nothing new to say.
    EXPECT_EQ(LeagueRun(1).exitCode, 0);
    EXPECT_EQ(Bulletin(1).find(kBoardNames[2]), std::string::npos) << Bulletin(1);
  }

  BinkdBoards boards_;
};

TEST_F(BinkdLeague, ThreeBoardsAgreeOnTheLeaguesTopTen) {
  const auto started = std::chrono::steady_clock::now();
  int scores[4] = {};
  scores[1] = PlayGame(1, "MAY MOSS", "44");
  scores[2] = PlayGame(2, "NED NASH", "42");
  scores[3] = PlayGame(3, "OLA OAK", "46");
  ASSERT_FALSE(HasFatalFailure());
  for (int node : {2, 3}) {
    EXPECT_EQ(FilesIn(boards_.Board(node).outbound).size(), 1u) << node;
  }
  const auto round = std::chrono::steady_clock::now();
  Round();
  ASSERT_FALSE(HasFatalFailure());
  const auto done = std::chrono::steady_clock::now();

  ExpectTheBoardsAgree();
  // Nothing left on the way, nothing refused.
  for (int node = 1; node <= 3; node++) {
    EXPECT_EQ(FilesIn(boards_.Board(node).inbound), Names{}) << node;
    EXPECT_EQ(FilesIn(boards_.Board(node).inbound + "/bad"), Names{}) << node;
  }
  for (const auto& [member, route] : boards_.Board(1).routes) EXPECT_EQ(FilesIn(route), Names{});
  EXPECT_FALSE(ReadBytes(Door(1) + "/KlinkumLG.BLT").empty());
  auto ms = [](auto from, auto to) {
    return static_cast<long long>(std::chrono::duration_cast<milliseconds>(to - from).count());
  };
  std::printf("[ figure ] three boards: one game each %lld ms (scores %d %d %d), "
              "one round of four polls and three league runs %lld ms\n",
              ms(started, round), scores[1], scores[2], scores[3], ms(round, done));
}

// A packet with one byte changed on its way: refused into Inbound/bad/ with
// a line in the log, the run's exit 1 once, and the league as before.
TEST_F(BinkdLeague, APacketWithOneByteChangedIsRefused) {
  PlayGame(2, "NED NASH", "42");
  ASSERT_FALSE(HasFatalFailure());
  Names packets = FilesIn(boards_.Board(2).outbound);
  ASSERT_EQ(packets.size(), 1u);
  const std::string path = boards_.Board(2).outbound + "/" + packets[0];
  // The caller's score made higher: a packet of good form, one digit changed.
  std::string bytes = ReadBytes(path);
  const size_t name = bytes.find(" Ned Nash\n");
  ASSERT_NE(name, std::string::npos) << bytes;
  const size_t row = bytes.rfind('\n', name) + 1;
  ASSERT_LT(bytes[row], '9') << bytes;
  bytes[row] = '9';
  WriteBytes(path, bytes);

  ExpectRefusedByTheCoordinator(packets[0], bytes, "the signature is not board 2's");
  EXPECT_EQ(Bulletin(1).find("Ned Nash"), std::string::npos) << Bulletin(1);
}

// The same packet again after it was applied: nothing changes, nothing goes on.
TEST_F(BinkdLeague, APacketReplayedChangesNothing) {
  PlayGame(2, "NED NASH", "42");
  ASSERT_FALSE(HasFatalFailure());
  Names packets = FilesIn(boards_.Board(2).outbound);
  ASSERT_EQ(packets.size(), 1u);
  const std::string copy = ReadBytes(boards_.Board(2).outbound + "/" + packets[0]);
  Round();
  ASSERT_FALSE(HasFatalFailure());
  ExpectTheBoardsAgree({2});
  const std::string before[] = {"", Bulletin(1), Bulletin(2), Bulletin(3)};

  WriteBytes(boards_.Board(2).outbound + "/" + packets[0], copy);
  ASSERT_TRUE(boards_.Poll(2)) << boards_.Log(2);
  ASSERT_TRUE(WaitForFiles(boards_.Board(1).inbound, packets));
  const std::string logBefore = ReadBytes(Door(1) + "/Klinkum.LOG");
  ProgramResult run = LeagueRun(1);
  EXPECT_EQ(run.exitCode, 0) << run.output << run.errorOutput;
  EXPECT_EQ(run.errorOutput, "");
  EXPECT_EQ(FilesIn(boards_.Board(1).inbound), Names{});
  EXPECT_EQ(FilesIn(boards_.Board(1).inbound + "/bad"), Names{});
  for (const auto& [member, route] : boards_.Board(1).routes)
    EXPECT_EQ(FilesIn(route), Names{}) << "an old packet went on to " << member;
  EXPECT_EQ(ReadBytes(Door(1) + "/Klinkum.LOG"), logBefore);
  for (int node = 1; node <= 3; node++) {
    EXPECT_EQ(WithoutUpdateMoment(Bulletin(node)), WithoutUpdateMoment(before[node])) << node;
  }
}

// A packet signed by a member of the roster but for another league.
TEST_F(BinkdLeague, APacketOfAnotherLeagueIsRefused) {
  WriteBytes(Door(2) + "/league.cfg", LeagueConfig(2, 8));
  PlayGame(2, "NED NASH", "42");
  ASSERT_FALSE(HasFatalFailure());
  WriteBytes(Door(2) + "/league.cfg", LeagueConfig(2, 7));
  Names packets = FilesIn(boards_.Board(2).outbound);
  ASSERT_EQ(packets.size(), 1u);

  ExpectRefusedByTheCoordinator(packets[0], ReadBytes(boards_.Board(2).outbound + "/" + packets[0]),
                                "a packet of league 8, not of league 7");
}

// Board 3 stays off the network while the others play a day of games and
// run their rounds; its first poll brings every packet since, and it ends
// with the same ten as the others.
TEST_F(BinkdLeague, ABoardThatPollsOnlyAfterADayOfGamesCatchesUp) {
  auto roundWithoutThree = [&] {
    ASSERT_TRUE(boards_.Poll(2)) << boards_.Log(2);
    ASSERT_EQ(LeagueRun(1).exitCode, 0);
    ASSERT_TRUE(boards_.Poll(2)) << boards_.Log(2);
    ASSERT_EQ(LeagueRun(2).exitCode, 0);
  };
  PlayGame(3, "OLA OAK", "46");
  PlayGame(2, "NED NASH", "42");
  ASSERT_FALSE(HasFatalFailure());
  roundWithoutThree();
  PlayGame(1, "MAY MOSS", "44");
  PlayGame(2, "PIA PAGE", "45");
  ASSERT_FALSE(HasFatalFailure());
  roundWithoutThree();
  PlayGame(2, "QUIN QUAY", "41");
  ASSERT_FALSE(HasFatalFailure());
  roundWithoutThree();
  ASSERT_FALSE(HasFatalFailure());
  // Board 2's three snapshots and board 1's wait for board 3.
  EXPECT_GE(FilesIn(boards_.Board(1).routes.at(3)).size(), 4u);
  EXPECT_EQ(FilesIn(boards_.Board(3).outbound).size(), 1u);

  Round();
  ASSERT_FALSE(HasFatalFailure());
  ExpectTheBoardsAgree();
}

}  // namespace
