// The league's three boards on this machine, joined by the mailer a sysop
// runs: Debian's binkd, one server per board on a loopback port of its own,
// each configured from the league page's set-up guide as a sysop copies it.
//
// The guide shows board 2's whole binkd configuration and the
// coordinator's node lines; board 3's is board 2's with its own address
// and password (from the coordinator's line for it), the coordinator's the
// same with its own address and its node lines. Each board has a tree of
// its own that stands for its machine: tree/spool/ is /var/spool/ftn (the
// league's spool league/in, league/out, league/route-N, and binkd's
// outbound, inbound and partial files), tree/door/ the door's directory,
// tree/binkd.cfg and tree/binkd.log. The ports replace 24554, 127.0.0.1 the
// hosts, and every server listens on loopback only.
//
// Board 1 is the coordinator. The servers only answer (-s): every session
// is a call the test makes (Poll), so the order of things is the test's.
// Everything is stopped and removed with the BinkdBoards, also when a test
// fails half-way.
//
//   BinkdBoards boards;
//   ASSERT_TRUE(boards.Started()) << boards.Log(1);
//   WriteBytes(boards.Board(2).outbound + "/00200001.KLP", "...");
//   ASSERT_TRUE(boards.Poll(2)) << boards.Log(2);
//   EXPECT_TRUE(WaitForFiles(boards.Board(1).inbound, {"00200001.KLP"}));
#pragma once

#include <chrono>
#include <map>
#include <memory>
#include <string>
#include <vector>

struct BinkdBoard {
  int node = 0;             // its number in the league's roster
  std::string address;      // its network address, e.g. "99:7/2@league"
  std::string door;         // the door's directory
  std::string inbound;      // the league's Inbound: the ibox of its node lines
  std::string outbound;     // the league's Outbound (a member: the obox of its line)
  std::map<int, std::string> routes;  // the coordinator: member -> its file box
  std::string binkdConfig;  // binkd.cfg
  int port = 0;             // the loopback port its server listens on
};

class BinkdBoards {
 public:
  /// Makes the boards' trees and configurations and starts every server.
  BinkdBoards();
  /// Stops every server (the whole process group) and removes the trees.
  ~BinkdBoards();
  BinkdBoards(const BinkdBoards&) = delete;
  BinkdBoards& operator=(const BinkdBoards&) = delete;

  /// Every server listens; else Fault() says what went wrong.
  bool Started() const;
  std::string Fault() const;
  const BinkdBoard& Board(int node) const;  // 1..3

  /// One session as cron's poll makes it: board `from` calls `to` with a
  /// one-shot client (`binkd -p -P`), both sides send what their file boxes
  /// hold. True when the client ended within the bound after a session
  /// that ended well.
  bool Poll(int from, int to = 1,
            std::chrono::milliseconds wait = std::chrono::milliseconds(10000));

  /// Board `node`'s binkd log (server and polls), for failure messages.
  std::string Log(int node) const;

 private:
  struct State;
  void SetUp(State& s);
  std::unique_ptr<State> state_;
};

/// Path of binkd, empty when it is not installed.
std::string BinkdProgram();

/// The names of the plain files in `directory`, sorted; none when it is missing.
std::vector<std::string> FilesIn(const std::string& directory);

/// Waits in short steps until `directory` holds every one of `names`.
bool WaitForFiles(const std::string& directory, const std::vector<std::string>& names,
                  std::chrono::milliseconds wait = std::chrono::milliseconds(3000));

/// A file's bytes (empty when missing), and a file written whole.
std::string ReadBytes(const std::string& path);
void WriteBytes(const std::string& path, const std::string& bytes);
