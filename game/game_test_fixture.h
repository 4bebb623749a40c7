// A clean start for the game's tests: every global reset, the fake
// platform, and a fresh temporary directory as the working directory (the
// game's files are real files even on the fake platform).
#pragma once

#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <ctime>
#include <filesystem>
#include <functional>
#include <fstream>
#include <sstream>
#include <string>

#include "door/door_testing.h"  // the kit's own state, to set up a call
#include "door/time_limits.h"
#include "dropfiles/caller_record.h"
#include "game/game_state.h"
#include "game/score_file.h"
#include "platform/fake/fake_platform.h"
#include "platform/fake/work_directory.h"
#include "platform/serial.h"
#include "support/program_reset.h"

namespace klinkum::game {

class GameTest : public ::testing::Test {
 protected:
  // The call SetUp builds, as a door is handed it.
  Call call;

  void SetUp() override {
    ResetProgram();
    TheCaller().DoorName = "Klinkum";
    TheCaller().DoorVersion = " V 2.0";
    TheDoor().FileStem = "Klinkum";
    // A local call: everything shows on the local screen, nothing is sent.
    TheCaller().LocalMode = true;
    TheCaller().DisplayOn = true;
    TheCaller().AnsiOn = true;
    TheCaller().ColorOn = true;
    TheCaller().BaudRate = "LOCAL";
    TheCaller().UserName = "SysOp";
    TheCaller().FirstName = "SysOp";
    // An hour left, and no drop file to hand back (GTUSER.BBS).
    TheCaller().DropFileType = DropFileKind::kGtUser;
    SetFakeClockToToday(12, 0);
    TheCaller().MinutesLeft = 60;
    TheCaller().MinutesLeftNow = 60;
    int32_t now = SecondsSinceMidnight();
    TheCaller().DoorStartMinute = static_cast<int16_t>(now / 60);
    TheCaller().LogonMinute = TheCaller().DoorStartMinute;
    RestartIdleTime(now);
  }

  // A remote caller on COM1 without ANSI, as start-up leaves the call.
  void StartRemoteCaller() {
    TheCaller().UserName = "JOHN DOE";
    TheCaller().FirstName = "JOHN";
    TheCaller().City = "SPRINGFIELD, IL";
    TheCaller().BbsName = "Test Board";
    TheCaller().SysopName = "Sam Sysop";
    TheCaller().BaudRate = "38400";
    TheCaller().LocalMode = false;
    TheCaller().AnsiOn = false;
    TheCaller().ColorOn = false;
    TheCaller().ComPort = 1;
    OpenPort(1);
    SetNoCarrierHandler(CarrierEventHandler);
    EnableNoCarrierEvent(true);
  }

  // The fake clock on the real date, so that files written now belong to
  // the fake clock's month.
  static void SetFakeClockToToday(int hour, int minute) {
    std::time_t now = std::time(nullptr);
    std::tm local = *std::localtime(&now);
    SetFakeDateTime(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, hour, minute, 0);
  }

  // The caller's keys, waiting on the line.
  static void CallerTypes(const std::string& keys) {
    Line.Incoming.insert(Line.Incoming.end(), keys.begin(), keys.end());
  }

  // How often `text` went to the caller.
  static int TimesSent(const std::string& text) {
    int count = 0;
    for (size_t at = Line.Sent.find(text); at != std::string::npos;
         at = Line.Sent.find(text, at + 1))
      count++;
    return count;
  }

  static std::string Slurp(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
  }

  static void Spit(const std::filesystem::path& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
  }

  // The expected files beside the tests.
  static std::filesystem::path TestData(const std::string& name) {
    return std::filesystem::path(__FILE__).parent_path() / "testdata" / name;
  }

  // Runs `step` while this test holds the score files' lock, as another
  // node would. True when the step waited for the lock and finished once the
  // lock was given back; `whileWaiting` runs in that wait, and the lock goes
  // back after it.
  bool WaitsForTheScoreFilesLock(const std::function<void()>& step,
                                        const std::function<void()>& whileWaiting) {
    int held = LockScoreFiles(call);
    bool waited = false;
    Clock.OnWait = [&] {
      if (held < 0) return;
      waited = true;
      whileWaiting();
      UnlockScoreFiles(held);
      held = -1;
    };
    step();
    Clock.OnWait = nullptr;
    if (held >= 0) UnlockScoreFiles(held);
    return waited;
  }

  // The score files' lock taken as another node would, through its own open
  // file; -1 when it is held already.
  static int HoldLockAsAnotherNode() { return TryLockFile("Klinkum.LCK"); }

  ScopedWorkDir WorkDir;
  const std::filesystem::path Dir = WorkDir.Path();
};

}  // namespace klinkum::game
