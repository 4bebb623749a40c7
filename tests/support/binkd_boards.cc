/*
 * Turns the binkd set-up printed in the league guide into three boards on loopback, so that tests
 * run the very text a sysop would copy. The constructor makes a temporary root and calls SetUp,
 * which reads the guide, gives each board a tree and a port, writes its configuration and starts a
 * binkd server for it. Board 1 is the coordinator and boards 2 and 3 its members; the state's
 * vectors are indexed by node number less one. An unfit guide or a server that does not listen is
 * recorded as a fault, while a configuration that cannot be written throws. Poll then runs a
 * second binkd as the calling board and judges the session by that board's log.
 */
#include "tests/support/binkd_boards.h"

#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <stdexcept>
#include <thread>

#include "tests/support/door_files.h"
#include "tests/support/door_process.h"
#include "tests/support/program_run.h"

namespace fs = std::filesystem;
using std::chrono::milliseconds;
using Clock = std::chrono::steady_clock;

namespace {

// The league page's set-up guide as a sysop copies it: a member's whole binkd
// configuration (board 2's) and the coordinator's node lines, one per
// member, each line as it stands there.
struct GuideConfigurations {
  std::vector<std::string> member;
  std::vector<std::string> coordinatorNodes;
  std::string fault;  // what the guide lacks
};

// Finds the two examples by their first words, not by their position in the section. If several
// blocks match, the last one counts.
GuideConfigurations ReadGuide() {
  GuideConfigurations guide;
  // This file's place in the tree finds the tree's top.
  const fs::path top = fs::canonical(__FILE__).parent_path().parent_path().parent_path();
  const std::string page = ReadBytes((top / "doc" / "league.md").string());
  const size_t from = page.find("\n## The league: binkd set-up\n");
  // The search starts one character on because the heading itself begins with the same characters.
  // In the page's last section the result is npos, and substr then runs to the end of the page.
  const size_t to = from == std::string::npos ? from : page.find("\n## ", from + 1);
  if (from == std::string::npos) {
    guide.fault = "doc/league.md has no \"The league: binkd set-up\"";
    return guide;
  }
  // Its examples are the blocks indented within the numbered steps.
  std::vector<std::vector<std::string>> blocks(1);
  std::istringstream section(page.substr(from, to - from));
  for (std::string line; std::getline(section, line);) {
    if (line.rfind("       ", 0) == 0) {
      blocks.back().push_back(line.substr(7));
    } else if (!blocks.back().empty()) {
      // Any line indented by fewer than seven spaces ends a block, an empty one too, so a
      // configuration with a blank line inside would be read as two blocks.
      blocks.emplace_back();
    }
  }
  for (const auto& block : blocks) {
    // An empty block must be skipped: it has no first line to look at, and all_of would hold for
    // it and overwrite the coordinator's lines with nothing.
    if (block.empty()) continue;
    if (block[0].rfind("domain ", 0) == 0) guide.member = block;
    if (std::all_of(block.begin(), block.end(),
                    [](const std::string& l) { return l.rfind("node ", 0) == 0; }))
      guide.coordinatorNodes = block;
  }
  if (guide.member.empty() || guide.coordinatorNodes.size() != 2)
    guide.fault = "doc/league.md's binkd set-up lacks the member's configuration or the "
                  "coordinator's two node lines";
  return guide;
}

std::vector<std::string> Words(const std::string& line) {
  std::istringstream in(line);
  std::vector<std::string> words;
  for (std::string word; in >> word;) words.push_back(word);
  return words;
}

// The search goes on after the inserted text, so a replacement that contains the searched text is
// not replaced again. The searched text must not be empty.
std::string Replaced(std::string text, const std::string& from, const std::string& to) {
  for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
    text.replace(at, from.size(), to);
  return text;
}

// The node number of an address such as 99:7/2@league.
int NodeOf(const std::string& address) {
  // For 99:7/2@league atoi starts at "2@league" and stops at the @, giving 2. An address without a
  // slash gives 0, which is no board's number.
  const size_t slash = address.find('/');
  return slash == std::string::npos ? 0 : std::atoi(address.c_str() + slash + 1);
}

}  // namespace

struct BinkdBoards::State {
  fs::path root;
  std::vector<BinkdBoard> boards;
  std::vector<std::string> trees;
  std::vector<RunningProgram> servers;
  std::string fault;
};

BinkdBoards::BinkdBoards() : state_(std::make_unique<State>()) {
  State& s = *state_;
  std::string name = (fs::temp_directory_path() / "klinkum-league-XXXXXX").string();
  if (!mkdtemp(name.data())) throw std::runtime_error("mkdtemp " + name);
  s.root = name;
  // The destructor does not run for an object whose constructor throws, so the temporary tree has
  // to be removed here.
  try {
    SetUp(s);
  } catch (...) {
    std::error_code ignored;
    fs::remove_all(s.root, ignored);
    throw;
  }
}

// Works in passes, because each configuration names ports and paths of other boards: all trees and
// ports are settled first, then all configurations are written, and only then do the servers
// start.
void BinkdBoards::SetUp(State& s) {
  const GuideConfigurations guide = ReadGuide();
  s.fault = guide.fault;
  if (!s.fault.empty()) return;

  // The guide's member line of each board, from the coordinator's side:
  // address, host, password, flavour, obox, ibox.
  std::map<int, std::vector<std::string>> links;
  for (const std::string& line : guide.coordinatorNodes) {
    std::vector<std::string> words = Words(line);
    // Seven words are the keyword "node" and the six fields. A line of another length is left out
    // here and shows up below as a missing member.
    if (words.size() == 7) links[NodeOf(words[1])] = words;
  }
  std::vector<std::string> coordinatorLine;
  for (const std::string& line : guide.member) {
    if (line.rfind("node ", 0) == 0) coordinatorLine = Words(line);
  }
  // Both members must be there under the numbers 2 and 3, since the loops below look them up by
  // number; two lines for one node would leave a single entry.
  if (links.size() != 2 || !links.count(2) || !links.count(3) || coordinatorLine.size() != 7) {
    s.fault = "doc/league.md's node lines are not NODE HOST PASSWORD FLAVOUR OBOX IBOX";
    return;
  }

  // Each board's tree stands for its machine: spool/ is /var/spool/ftn,
  // door/ the door's directory; ports replace 24554, loopback the hosts.
  for (int node = 1; node <= 3; node++) {
    const fs::path tree = s.root / ("board" + std::to_string(node));
    BinkdBoard board;
    board.node = node;
    board.address = node == 1 ? coordinatorLine[1] : links[node][1];
    board.door = (tree / "door").string();
    board.port = FreeLoopbackPort();
    board.binkdConfig = (tree / "binkd.cfg").string();
    fs::create_directories(board.door);
    s.trees.push_back(tree.string());
    s.boards.push_back(board);
  }
  // For board 1, /var/spool/ftn/league/out becomes board1/spool/league/out under the temporary
  // root.
  auto onMachine = [&](const std::string& path, int node) {
    return Replaced(path, "/var/spool/ftn", s.trees[node - 1] + "/spool");
  };
  for (BinkdBoard& board : s.boards) {
    const int node = board.node;
    std::string text;
    for (std::string line : guide.member) {
      std::vector<std::string> words = Words(line);
      if (words.empty()) continue;
      if (words[0] == "node") {
        // The coordinator does not call itself; its own node lines, one per member, are added
        // after this loop.
        if (node == 1) continue;
        // The member's line of the coordinator, with this member's password.
        words = coordinatorLine;
        words[2] = "127.0.0.1:" + std::to_string(s.boards[0].port);
        // The guide's configuration is board 2's, so board 3 needs the password from its own line
        // at the coordinator, or the two ends would not agree.
        words[3] = links[node][3];
        board.outbound = onMachine(words[5], node);
        board.inbound = onMachine(words[6], node);
        line = "";
        for (const std::string& word : words) line += (line.empty() ? "" : " ") + word;
      } else if (words[0] == "address") {
        line = "address " + board.address;
      } else if (words[0] == "iport") {
        // Nothing but loopback in the tests.
        line = "listen 127.0.0.1\niport " + std::to_string(board.port);
      } else if (words[0] == "log") {
        line = "log " + s.trees[node - 1] + "/binkd.log\nconlog 0";
      }
      // Lines that no branch above changed are kept as the guide has them, apart from the spool
      // path.
      text += onMachine(line, node) + "\n";
    }
    if (node == 1) {
      for (auto& [member, words] : links) {
        std::vector<std::string> link = words;
        link[2] = "127.0.0.1:" + std::to_string(s.boards[member - 1].port);
        // The coordinator has an outgoing directory for each member, so the routes are keyed by
        // node number.
        board.routes[member] = onMachine(link[5], 1);
        board.inbound = onMachine(link[6], 1);
        std::string line;
        for (const std::string& word : link) line += (line.empty() ? "" : " ") + word;
        text += onMachine(line, 1) + "\n";
      }
      board.outbound = onMachine("/var/spool/ftn/league/out", 1);
    }
    WriteBytes(board.binkdConfig, text);
    // The directories of the guide's step 4, and the ones binkd names.
    for (const fs::path& dir : {fs::path(board.inbound), fs::path(board.outbound)})
      fs::create_directories(dir);
    for (const auto& [member, route] : board.routes) fs::create_directories(route);
    for (const std::string& line : SplitLines(text)) {
      std::vector<std::string> words = Words(line);
      if (words.size() >= 2 && (words[0] == "inbound" || words[0] == "inbound-nonsecure" ||
                                words[0] == "temp-inbound"))
        fs::create_directories(words[1]);
      if (words.size() >= 3 && words[0] == "domain") fs::create_directories(words[2]);
    }
  }
  // Without binkd there is no fault, but no server either: Started is false while Fault is empty,
  // which tells a missing program from a bad guide.
  if (BinkdProgram().empty()) return;
  for (const BinkdBoard& board : s.boards) {
    const std::string tree = s.trees[board.node - 1];
    // -s: a server only; it never calls out on its own.
    s.servers.emplace_back(ProgramRun{.program = BinkdProgram(),
                                      .arguments = {"-s", board.binkdConfig},
                                      .directory = tree},
                           tree + "/server.out");
  }
  // Ready once each has said it listens.
  const auto deadline = Clock::now() + milliseconds(5000);
  // The five seconds are shared by all three boards. A server that has already exited ends the
  // wait at once.
  for (const BinkdBoard& board : s.boards) {
    while (Log(board.node).find("listen on 127.0.0.1:" + std::to_string(board.port)) ==
           std::string::npos) {
      if (Clock::now() > deadline || !s.servers[board.node - 1].Running()) {
        s.fault = "binkd of board " + std::to_string(board.node) + " does not listen";
        return;
      }
      std::this_thread::sleep_for(milliseconds(5));
    }
  }
}

BinkdBoards::~BinkdBoards() {
  // The servers must stop before the tree goes, or they could still write into it during the
  // removal.
  state_->servers.clear();  // each one stops its process group
  std::error_code ignored;
  fs::remove_all(state_->root, ignored);
}

bool BinkdBoards::Started() const { return state_->fault.empty() && !state_->servers.empty(); }

std::string BinkdBoards::Fault() const { return state_->fault; }

// Throws std::out_of_range for an unknown node, and for every node when the guide's fault ended
// SetUp before the boards were made.
const BinkdBoard& BinkdBoards::Board(int node) const { return state_->boards.at(node - 1); }

// The call uses the same configuration as the caller's server, so its session is written to the
// same binkd.log. Success needs both exit code 0 and the log's line for the called address, such
// as "done (to 99:7/2@league, OK".
bool BinkdBoards::Poll(int from, int to, milliseconds wait) {
  const BinkdBoard& caller = Board(from);
  const BinkdBoard& called = Board(to);
  // The length before the call keeps the success line of an earlier poll in binkd.log from
  // counting for this one.
  const size_t logBefore = Log(from).size();
  ProgramResult run = RunProgram({.program = BinkdProgram(),
                                  .arguments = {"-p", "-P", called.address, caller.binkdConfig},
                                  .directory = state_->trees[from - 1],
                                  .wait = wait});
  const std::string log = Log(from);
  return run.exitCode == 0 && log.size() >= logBefore &&
         log.find("done (to " + called.address + ", OK", logBefore) != std::string::npos;
}

std::string BinkdBoards::Log(int node) const {
  // If set-up failed before the trees existed, the fault is all there is to show.
  if (node < 1 || node > static_cast<int>(state_->trees.size())) return state_->fault;
  const std::string tree = state_->trees[node - 1];
  return state_->fault + ReadBytes(tree + "/binkd.log") + ReadBytes(tree + "/server.out");
}

std::string BinkdProgram() {
  for (const char* path : {"/usr/sbin/binkd", "/usr/bin/binkd", "/usr/local/sbin/binkd"}) {
    if (access(path, X_OK) == 0) return path;
  }
  return {};
}

// A directory that does not exist gives an empty list, because the error goes into the ignored
// code. Subdirectories are left out, and the sorting makes lists comparable.
std::vector<std::string> FilesIn(const std::string& directory) {
  std::vector<std::string> names;
  std::error_code ignored;
  for (const auto& entry : fs::directory_iterator(directory, ignored)) {
    if (entry.is_regular_file()) names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

// Other files in the directory do not matter, and an empty list of names succeeds at once. The
// directory is looked at before the clock, so even a wait of zero gets one look. A name that is
// present says nothing of whether its content is complete.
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

// A file that cannot be opened reads as empty. Log relies on this while a server has not yet
// created its log, and ReadGuide reports such a page as lacking the section.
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
