// A program run to its end, the way cron or a sysop's shell runs one: in a
// directory, no terminal, its output kept. The child leads a process group
// of its own; when the bound passes, the whole group is killed, so a
// program that forked (a mailer's session) leaves nothing behind.
//
//   ProgramResult run = RunProgram({.program = KlinkumBinary(),
//                                   .arguments = {"--league-run"}, .directory = door});
//   EXPECT_EQ(run.exitCode, 0) << run.errorOutput;
#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <utility>
#include <vector>

struct ProgramRun {
  std::string program;
  std::vector<std::string> arguments = {};
  std::string directory = ".";  // the child's current directory
  std::vector<std::pair<std::string, std::string>> environment = {};  // added or replaced
  std::chrono::milliseconds wait{10000};  // then the group is killed
};

struct ProgramResult {
  std::optional<int> exitCode;  // 128 + signal after a signal; nothing when killed at the bound
  std::string output;           // standard output
  std::string errorOutput;      // standard error
};

ProgramResult RunProgram(const ProgramRun& run);

/// A started program that keeps running (a server) until Stop or the end of
/// its owner; then its process group gets SIGTERM, and SIGKILL when it is
/// still there a second later.
class RunningProgram {
 public:
  RunningProgram() = default;
  /// Standard output and error go to `logPath`.
  RunningProgram(const ProgramRun& run, const std::string& logPath);
  ~RunningProgram();
  RunningProgram(RunningProgram&& other) noexcept;
  RunningProgram& operator=(RunningProgram&& other) noexcept;
  RunningProgram(const RunningProgram&) = delete;
  RunningProgram& operator=(const RunningProgram&) = delete;

  bool Running();
  void Stop();

 private:
  int pid_ = -1;
  std::optional<int> exitCode_;
};
