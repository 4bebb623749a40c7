// What one league run costs as the league grows: boards x rows per packet,
// each board's packet signed and waiting in Inbound, timed from the run's
// start to its end (median of several runs, each from an empty league
// state), on a member (no forwarding) and on the coordinator (the new
// packets forwarded to every other member's box, one bundle a member).
// Also the size of one packet.
//
//   league_bench [--runs N] [--boards 10,50,100] [--rows 10,100,1000]
//
// The door's own packets carry its month's top ten (at most 10 rows); the
// larger row counts show what a bigger month would cost.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "game/league.h"
#include "game/league_packet.h"
#include "game/league_settings.h"
#include "game/top_ten_web.h"
#include "platform/clock.h"
#include "platform/signing.h"

namespace fs = std::filesystem;
using namespace klinkum;
using namespace klinkum::game;

namespace {

std::vector<int> Numbers(const char* text) {
  std::vector<int> numbers;
  std::stringstream in(text);
  std::string item;
  while (std::getline(in, item, ',')) numbers.push_back(std::atoi(item.c_str()));
  return numbers;
}

void Spit(const fs::path& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << bytes;
}

struct League {
  std::vector<std::string> packets;  // board 1's first
  std::vector<std::string> names;    // their file names
};

League MakeLeague(const fs::path& root, int boards, int rows) {
  League league;
  std::string roster;
  std::string month = MonthKey({.date = DateText(), .time = TimeText()});
  for (int board = 1; board <= boards; board++) {
    KeyPair keys = MakeKeyPair();
    roster += "Node " + std::to_string(board) + "\nName Board " + std::to_string(board) +
              "\nAddress 1:2/" + std::to_string(board) + "\nKey " + HexText(keys.publicKey) + "\n\n";
    LeaguePacket packet{.league = 7, .board = board, .month = month, .sequence = 1, .rows = {}};
    for (int row = 0; row < rows; row++)
      packet.rows.push_back({(row * 7919 + board * 104729) % 100000,
                             "Caller " + std::to_string(row) + " of board " + std::to_string(board)});
    league.packets.push_back(SignedPacket(packet, keys.secretKey));
    league.names.push_back(PacketFileName(board, 1));
  }
  for (int node : {1, 2}) {
    fs::path dir = root / ("board" + std::to_string(node));
    fs::create_directories(dir / "in");
    fs::create_directories(dir / "out");
    Spit(dir / "league.nodes", roster);
    // The run checks the key is there and the owner's alone.
    Spit(dir / "league.key", "Secret " + HexText(std::string(kSecretKeyBytes, '\x01')) + "\n");
    fs::permissions(dir / "league.key", fs::perms::owner_read | fs::perms::owner_write);
    std::string cfg = "LeagueNumber 7\nBoardNode " + std::to_string(node) + "\nInbound in\nOutbound out\n";
    if (node == 1)
      for (int member = 2; member <= boards; member++) {
        fs::create_directories(root / ("box" + std::to_string(member)));
        cfg += "Route " + std::to_string(member) + " " + (root / ("box" + std::to_string(member))).string() + "\n";
      }
    Spit(dir / "league.cfg", cfg);
  }
  return league;
}

// Milliseconds of one run on `node`, every packet but the board's own in Inbound.
double TimedRun(const fs::path& root, const League& league, int node) {
  fs::path dir = root / ("board" + std::to_string(node));
  fs::remove(dir / "KlinkumL.DAT");
  for (const auto& entry : fs::directory_iterator(root))
    if (entry.path().filename().string().rfind("box", 0) == 0)
      for (const auto& file : fs::directory_iterator(entry.path())) fs::remove(file.path());
  for (size_t i = 0; i < league.packets.size(); i++)
    if (static_cast<int>(i) + 1 != node) Spit(dir / "in" / league.names[i], league.packets[i]);
  fs::path back = fs::current_path();
  fs::current_path(dir);
  auto start = std::chrono::steady_clock::now();
  int code = RunLeague();
  auto end = std::chrono::steady_clock::now();
  fs::current_path(back);
  if (code != 0) std::fprintf(stderr, "the run reported a fault (see %s/Klinkum.LOG)\n", dir.c_str());
  return std::chrono::duration<double, std::milli>(end - start).count();
}

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
  int runs = 5;
  std::vector<int> boardCounts = {10, 50, 100}, rowCounts = {10, 100, 1000};
  for (int i = 1; i + 1 < argc; i += 2) {
    std::string option = argv[i];
    if (option == "--runs") runs = std::max(1, std::atoi(argv[i + 1]));
    if (option == "--boards") boardCounts = Numbers(argv[i + 1]);
    if (option == "--rows") rowCounts = Numbers(argv[i + 1]);
  }
  if (!SigningAvailable()) {
    std::fprintf(stderr, "this build has no league\n");
    return 1;
  }
  char pattern[] = "/tmp/league-bench-XXXXXX";
  if (mkdtemp(pattern) == nullptr) return 1;
  fs::path root = pattern;
  std::printf("%6s %6s %12s %14s %18s\n", "boards", "rows", "packet bytes", "member run ms",
              "coordinator run ms");
  for (int boards : boardCounts) {
    for (int rows : rowCounts) {
      fs::remove_all(root);
      fs::create_directories(root);
      League league = MakeLeague(root, boards, rows);
      std::vector<double> member, coordinator;
      for (int run = 0; run < runs; run++) {
        member.push_back(TimedRun(root, league, 2));
        coordinator.push_back(TimedRun(root, league, 1));
      }
      std::printf("%6d %6d %12zu %14.1f %18.1f\n", boards, rows, league.packets[0].size(),
                  Median(member), Median(coordinator));
      std::fflush(stdout);
    }
  }
  fs::remove_all(root);
  return 0;
}
