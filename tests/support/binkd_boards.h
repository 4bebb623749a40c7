// Boards of a league on this machine, joined by the mailer a sysop runs:
// Debian's binkd, one server per board on a loopback port of its own.
//
// Each board has a tree of its own in one temporary directory: the door's
// directory, binkd's configuration, log and outbound, and the league's
// spool, laid out as the README's set-up guide lays it out:
//   boardN/door/            the door's directory (league.cfg goes here)
//   boardN/spool/in/        binkd's inbound, the league's Inbound
//   boardN/spool/out/       the league's Outbound; on a member the file box
//                           (obox) of its coordinator's node line
//   boardN/spool/route-M/   on the coordinator, member M's file box: its
//                           node line's obox, the Route line in league.cfg
//   boardN/binkd/           binkd.cfg, binkd.log, the pid file, the BSO
//                           outbound where poll flags go, temp-inbound
// Board 1 is the coordinator. The servers only answer: every session is a
// call the test makes (Poll), so the order of things is the test's.
// Everything is stopped and removed with the BinkdBoards, also when a test
// fails half-way.
//
//   BinkdBoards boards({.count = 3});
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
  std::string inbound;      // binkd's inbound and the league's Inbound
  std::string outbound;     // the league's Outbound
  std::map<int, std::string> routes;  // the coordinator: member -> its file box
  std::string binkdConfig;  // binkd.cfg
  int port = 0;             // the loopback port its server listens on
};

struct BinkdBoardsOptions {
  int count = 3;
};

class BinkdBoards {
 public:
  /// Makes the boards' trees and configurations and starts every server.
  explicit BinkdBoards(const BinkdBoardsOptions& options = {});
  /// Stops every server (the whole process group) and removes the trees.
  ~BinkdBoards();
  BinkdBoards(const BinkdBoards&) = delete;
  BinkdBoards& operator=(const BinkdBoards&) = delete;

  /// Every server listens.
  bool Started() const;
  const BinkdBoard& Board(int node) const;  // 1..count
  int Count() const;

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
