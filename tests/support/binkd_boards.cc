#include "tests/support/binkd_boards.h"

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>

#include "tests/support/door_process.h"
#include "tests/support/program_run.h"

namespace fs = std::filesystem;
using std::chrono::milliseconds;
using Clock = std::chrono::steady_clock;

namespace {

// The league's own network: one zone, the league's number (7, as in the
// README's example) as its net, the board's number as its node. binkd wants
// a domain for 5D addresses and a BSO outbound per domain even when all
// mail goes through file boxes (its poll flags go there); an obox must not
// be that outbound.
constexpr const char* kZone = "99";
constexpr const char* kNet = "7";
constexpr const char* kDomain = "league";

std::string AddressOf(int node) {
  return std::string(kZone) + ":" + kNet + "/" + std::to_string(node) + "@" + kDomain;
}

// The session password of the link between the coordinator and a member.
std::string PasswordOf(int member) { return "link" + std::to_string(member) + "pw"; }

std::string ConfigText(const BinkdBoard& board, const std::string& binkdDir,
                       const std::vector<std::string>& nodeLines) {
  std::string text;
  text += "domain " + std::string(kDomain) + " " + binkdDir + "/outb " + kZone + "\n";
  text += "address " + board.address + "\n";
  text += "sysname \"Board " + std::to_string(board.node) + "\"\n";
  text += "sysop \"Sysop\"\nlocation \"Loopback\"\nnodeinfo 115200,TCP,BINKP\n";
  text += "log " + binkdDir + "/binkd.log\nloglevel 4\nconlog 0\n";
  text += "pid-file " + binkdDir + "/binkd.pid\n";
  text += "listen 127.0.0.1\niport " + std::to_string(board.port) + "\n";
  // The league's files land in the ibox of each node line; the board's
  // other mail would go to these.
  text += "inbound " + binkdDir + "/inb\n";
  text += "inbound-nonsecure " + binkdDir + "/unsecure\n";
  text += "temp-inbound " + binkdDir + "/partial\n";
  // Files only from the board's own links.
  text += "skip unsecure !0 *\n";
  for (const std::string& line : nodeLines) text += line + "\n";
  return text;
}

}  // namespace

struct BinkdBoards::State {
  fs::path root;
  std::vector<BinkdBoard> boards;
  std::vector<std::string> binkdDirs;
  std::vector<RunningProgram> servers;
  bool started = false;
};

BinkdBoards::BinkdBoards(const BinkdBoardsOptions& options) : state_(std::make_unique<State>()) {
  State& s = *state_;
  std::string name = (fs::temp_directory_path() / "klinkum-league-XXXXXX").string();
  if (!mkdtemp(name.data())) throw std::runtime_error("mkdtemp " + name);
  s.root = name;
  for (int node = 1; node <= options.count; node++) {
    const fs::path tree = s.root / ("board" + std::to_string(node));
    BinkdBoard board;
    board.node = node;
    board.address = AddressOf(node);
    board.door = (tree / "door").string();
    board.inbound = (tree / "spool" / "in").string();
    board.outbound = (tree / "spool" / "out").string();
    board.port = FreeLoopbackPort();
    const fs::path binkdDir = tree / "binkd";
    board.binkdConfig = (binkdDir / "binkd.cfg").string();
    for (const fs::path& dir : {fs::path(board.door), fs::path(board.inbound),
                                fs::path(board.outbound), binkdDir / "outb", binkdDir / "partial",
                                binkdDir / "inb", binkdDir / "unsecure"})
      fs::create_directories(dir);
    if (node == 1) {
      for (int member = 2; member <= options.count; member++) {
        board.routes[member] = (tree / "spool" / ("route-" + std::to_string(member))).string();
        fs::create_directories(board.routes[member]);
      }
    }
    s.boards.push_back(board);
    s.binkdDirs.push_back(binkdDir.string());
  }
  // node ADDRESS HOST:PORT PASSWORD FLAVOUR OBOX IBOX: what goes into the
  // obox is sent to that node, what it sends lands in the ibox.
  const BinkdBoard& coordinator = s.boards[0];
  for (BinkdBoard& board : s.boards) {
    std::vector<std::string> nodeLines;
    if (board.node == 1) {
      for (const auto& [member, route] : board.routes) {
        const BinkdBoard& other = s.boards[member - 1];
        nodeLines.push_back("node " + other.address + " 127.0.0.1:" + std::to_string(other.port) +
                            " " + PasswordOf(member) + " - " + route + " " + board.inbound);
      }
    } else {
      nodeLines.push_back("node " + coordinator.address + " 127.0.0.1:" +
                          std::to_string(coordinator.port) + " " + PasswordOf(board.node) +
                          " - " + board.outbound + " " + board.inbound);
    }
    WriteBytes(board.binkdConfig, ConfigText(board, s.binkdDirs[board.node - 1], nodeLines));
  }
  if (BinkdProgram().empty()) return;
  for (const BinkdBoard& board : s.boards) {
    const std::string dir = s.binkdDirs[board.node - 1];
    // -s: a server only; it never calls out on its own.
    s.servers.emplace_back(ProgramRun{.program = BinkdProgram(),
                                      .arguments = {"-s", board.binkdConfig},
                                      .directory = dir},
                           dir + "/server.out");
  }
  // Ready once each has said it listens.
  const auto deadline = Clock::now() + milliseconds(5000);
  for (const BinkdBoard& board : s.boards) {
    while (Log(board.node).find("listen on 127.0.0.1:" + std::to_string(board.port)) ==
           std::string::npos) {
      if (Clock::now() > deadline || !s.servers[board.node - 1].Running()) return;
      std::this_thread::sleep_for(milliseconds(5));
    }
  }
  s.started = true;
}

BinkdBoards::~BinkdBoards() {
  state_->servers.clear();  // each one stops its process group
  std::error_code ignored;
  fs::remove_all(state_->root, ignored);
}

bool BinkdBoards::Started() const { return state_->started; }

const BinkdBoard& BinkdBoards::Board(int node) const { return state_->boards.at(node - 1); }

int BinkdBoards::Count() const { return static_cast<int>(state_->boards.size()); }

bool BinkdBoards::Poll(int from, int to, milliseconds wait) {
  const BinkdBoard& caller = Board(from);
  const BinkdBoard& called = Board(to);
  const size_t logBefore = Log(from).size();
  ProgramResult run = RunProgram({.program = BinkdProgram(),
                                  .arguments = {"-p", "-P", called.address, caller.binkdConfig},
                                  .directory = state_->binkdDirs[from - 1],
                                  .wait = wait});
  const std::string log = Log(from);
  return run.exitCode == 0 && log.size() >= logBefore &&
         log.find("done (to " + called.address + ", OK", logBefore) != std::string::npos;
}

std::string BinkdBoards::Log(int node) const {
  const std::string dir = state_->binkdDirs.at(node - 1);
  return ReadBytes(dir + "/binkd.log") + ReadBytes(dir + "/server.out");
}

std::string BinkdProgram() {
  for (const char* path : {"/usr/sbin/binkd", "/usr/bin/binkd", "/usr/local/sbin/binkd"}) {
    if (access(path, X_OK) == 0) return path;
  }
  return {};
}

std::vector<std::string> FilesIn(const std::string& directory) {
  std::vector<std::string> names;
  std::error_code ignored;
  for (const auto& entry : fs::directory_iterator(directory, ignored)) {
    if (entry.is_regular_file()) names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

bool WaitForFiles(const std::string& directory, const std::vector<std::string>& names,
                  milliseconds wait) {
  const auto deadline = Clock::now() + wait;
  for (;;) {
    const std::vector<std::string> present = FilesIn(directory);
    if (std::all_of(names.begin(), names.end(), [&](const std::string& name) {
          return std::find(present.begin(), present.end(), name) != present.end();
        }))
      return true;
    if (Clock::now() > deadline) return false;
    std::this_thread::sleep_for(milliseconds(5));
  }
}

std::string ReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

void WriteBytes(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << bytes;
  if (!out) throw std::runtime_error("cannot write " + path);
}
