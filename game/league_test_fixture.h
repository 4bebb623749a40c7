// Boards of one league for the league's tests, each in a directory of its
// own under the test's, with their keys, roster and settings.
#pragma once

#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "game/game_test_fixture.h"
#include "game/league.h"
#include "game/league_packet.h"
#include "game/league_settings.h"
#include "game/league_state.h"
#include "game/top_ten.h"
#include "game/top_ten_web.h"
#include "platform/clock.h"
#include "platform/files.h"
#include "platform/signing.h"

namespace klinkum::game {

namespace fs = std::filesystem;

// Boards of one league, each in a directory of its own under the test's.
class LeagueTest : public GameTest {
 protected:
  struct Board {
    int node = 0;
    fs::path dir;
    KeyPair keys;
  };

  void SetUp() override {
    GameTest::SetUp();
    for (int node = 1; node <= 3; node++) AddBoard(node);
    WriteRoster();
    for (auto& [node, board] : Boards) WriteSettings(board);
  }

  void AddBoard(int node) {
    Board board{.node = node, .dir = Dir / ("board" + std::to_string(node)), .keys = MakeKeyPair()};
    fs::create_directories(board.dir / "in");
    fs::create_directories(board.dir / "out");
    Spit(board.dir / "league.key", "Secret " + HexText(board.keys.secretKey) + "\n");
    fs::permissions(board.dir / "league.key", fs::perms::owner_read | fs::perms::owner_write);
    Boards[node] = board;
  }

  void WriteRoster() {
    std::string roster;
    for (auto& [node, board] : Boards)
      roster += "Node " + std::to_string(node) + "\nName Board " + std::to_string(node) +
                "\nAddress 1:2/" + std::to_string(node) + "\nKey " + HexText(board.keys.publicKey) + "\n\n";
    for (auto& [node, board] : Boards) Spit(board.dir / "league.nodes", roster);
  }

  void WriteSettings(const Board& board, const std::string& more = "") {
    std::string text = "LeagueNumber 7\nBoardNode " + std::to_string(board.node) +
                       "\nInbound in\nOutbound out\n";
    if (board.node == kCoordinatorNode)
      for (auto& [node, other] : Boards)
        if (node != kCoordinatorNode)
          text += "Route " + std::to_string(node) + " " + (Dir / ("box" + std::to_string(node))).string() + "\n";
    Spit(board.dir / "league.cfg", text + more);
    fs::create_directories(Dir / ("box" + std::to_string(board.node)));
  }

  // Runs `step` in the board's directory, as the board's own program would.
  template <class Step>
  auto On(int node, Step step) {
    fs::current_path(Boards[node].dir);
    struct Back {
      fs::path to;
      ~Back() { fs::current_path(to); }
    } back{Dir};
    return step();
  }

  // A game on the board that puts `name` into its month with `score`.
  void Play(int node, const std::string& name, int32_t score) {
    On(node, [&] {
      TheCaller().UserName = name;
      UpdateTopTen(call, score);
      return 0;
    });
  }

  int LeagueRun(int node) { return On(node, [] { return RunLeague(); }); }

  // The packet a board would write, signed by `keys`.
  std::string Packet(int board, long long sequence, const std::vector<LeagueRow>& rows,
                     const KeyPair& keys, int league = 7, const std::string& month = "") {
    LeaguePacket packet{.league = league, .board = board,
                        .month = month.empty() ? MonthKey({.date = DateText(), .time = ""}) : month,
                        .sequence = sequence, .rows = rows};
    return SignedPacket(packet, keys.secretKey);
  }

  std::vector<std::string> Files(const fs::path& dir) {
    std::vector<std::string> names;
    if (!fs::exists(dir)) return names;
    for (const auto& entry : fs::directory_iterator(dir))
      if (entry.is_regular_file()) names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }

  // The packets of every bundle in a member's box, in their order.
  std::vector<std::string> Bundled(const fs::path& box) {
    std::vector<std::string> packets;
    for (const std::string& name : Files(box)) {
      EXPECT_EQ(name.substr(name.size() - 4), ".KLB");
      BundleRead read = ParseBundle(Slurp(box / name));
      EXPECT_TRUE(read.ok) << read.reason;
      packets.insert(packets.end(), read.packets.begin(), read.packets.end());
    }
    return packets;
  }

  // The rows of a board's plain league bulletin, places 1 to 10.
  std::vector<std::string> BulletinRows(int node) {
    std::vector<std::string> lines = ReadTextLines((Boards[node].dir / "KlinkumL.BLT").string());
    if (lines.size() < 13) return {};
    return std::vector<std::string>(lines.begin() + 3, lines.begin() + 13);
  }

  std::string Log(int node) {
    fs::path log = Boards[node].dir / "Klinkum.LOG";
    return fs::exists(log) ? Slurp(log) : "";
  }

  // Carries what a member's mailer would: its Outbound to the coordinator's
  // Inbound, the coordinator's box for it to its Inbound.
  void Mail(int node) {
    auto move = [](const fs::path& from, const fs::path& to) {
      for (const auto& entry : fs::directory_iterator(from))
        if (entry.is_regular_file()) fs::rename(entry.path(), to / entry.path().filename());
    };
    move(Boards[node].dir / "out", Boards[1].dir / "in");
    move(Dir / ("box" + std::to_string(node)), Boards[node].dir / "in");
  }

  std::map<int, Board> Boards;
};

}  // namespace klinkum::game
