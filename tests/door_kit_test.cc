// The door kit on a real line: a probe door started as a BBS starts it,
// directly on COM1 and with /FD on standard input and output, each time
// with a configuration file and a DOOR.SYS.
#include <gtest/gtest.h>

#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <thread>

#include "tests/support/door_files.h"
#include "tests/support/door_process.h"

namespace {

using namespace std::chrono_literals;

struct LineCase {
  const char* name;
  LineKind line;
  std::vector<std::string> arguments;
};

const LineCase kLines[] = {
    {"direct on COM1", LineKind::kComPort, {"DOOR.CFG"}},
    {"/FD on standard input and output", LineKind::kStandardIo, {"DOOR.CFG", "/FD"}},
};

// The door's clock starts at 10:00:59 and runs at the real rate (the
// clock library does not hurry a poll's wait, so a faster clock would skip
// seconds between two looks); the status refresh at 10:01:00 takes the
// caller's first minute in the door off the minutes left.
constexpr auto kPastTheMinute = std::chrono::milliseconds(2500);

std::chrono::steady_clock::time_point StartProbe(DoorProcess& door, const LineCase& c) {
  door.WriteFile("DOOR.CFG", CrLfText(ConfigLines(door.Path("DOOR.SYS"))));
  door.WriteFile("DOOR.SYS", CrLfText(DoorSysLines()));
  auto started = std::chrono::steady_clock::now();
  door.Start({.program = DoorProbeBinary(),
              .arguments = c.arguments,
              .line = c.line,
              .environment = FakeTimeEnvironment("@2026-12-22 10:00:59")});
  return started;
}

std::vector<std::string> DoorSysWithMinutesLeft(const std::string& minutes) {
  std::vector<std::string> lines = DoorSysLines();
  lines[18] = minutes;
  return lines;
}

TEST(DoorKit, TalksWithTheCallerAndHandsTheCallBack) {
  if (FakeTimeLibrary().empty()) GTEST_SKIP() << "libfaketime is not installed";
  for (const LineCase& c : kLines) {
    SCOPED_TRACE(c.name);
    DoorProcess door;
    auto started = StartProbe(door, c);
    ASSERT_TRUE(door.WaitForText("Your name? ")) << door.Screen() << door.ErrorOutput();
    LineSettings during = door.CurrentLineSettings();
    EXPECT_FALSE(during.Canonical());
    EXPECT_FALSE(during.Echoes());

    door.Type("Ann");
    ASSERT_TRUE(door.WaitForText("Your name? Ann")) << door.Screen();
    std::this_thread::sleep_until(started + kPastTheMinute);
    door.Type("\r");
    ASSERT_TRUE(door.WaitForText("Hello, Ann!")) << door.Screen();
    ASSERT_TRUE(door.WaitForText("to Continue")) << door.Screen();
    door.Type("\r");
    EXPECT_TRUE(door.WaitForText("Thank you for using Door Probe")) << door.Screen();
    EXPECT_TRUE(door.WaitForText("Please wait while Test Board reloads.")) << door.Screen();

    EXPECT_EQ(door.WaitForExit(), 0) << door.ErrorOutput();
    EXPECT_EQ(SplitLines(door.ReadFile("DOOR.SYS")), DoorSysWithMinutesLeft("59"));
    EXPECT_EQ(door.CurrentLineSettings(), door.LineSettingsAtStart());
  }
}

TEST(DoorKit, AFailureOfTheDoorsOwnCodeEndsThroughTheErrorTrapWithTheDropFileBack) {
  if (FakeTimeLibrary().empty()) GTEST_SKIP() << "libfaketime is not installed";
  for (const LineCase& c : kLines) {
    SCOPED_TRACE(c.name);
    DoorProcess door;
    auto started = StartProbe(door, c);
    ASSERT_TRUE(door.WaitForText("Your name? ")) << door.Screen() << door.ErrorOutput();
    door.Type("throw");
    ASSERT_TRUE(door.WaitForText("Your name? throw")) << door.Screen();
    std::this_thread::sleep_until(started + kPastTheMinute);
    door.Type("\r");
    EXPECT_EQ(door.WaitForExit(), 0) << door.ErrorOutput();
    EXPECT_EQ(SplitLines(door.ReadFile("DOOR.SYS")), DoorSysWithMinutesLeft("59"));
    EXPECT_EQ(door.ReadFile("PHAND.ERR").rfind("Porthand: ERROR #  5  in Line 0  ON ", 0), 0u)
        << door.ReadFile("PHAND.ERR");
    EXPECT_NE(door.ReadFile("Probe.LOG").find("call ends: error 5 (Illegal Function Call) in line 0\r\n"),
              std::string::npos) << door.ReadFile("Probe.LOG");
    EXPECT_EQ(door.Received().find("terminate called"), std::string::npos);
    EXPECT_EQ(door.Received().find("Thank you for using"), std::string::npos);
    EXPECT_EQ(door.CurrentLineSettings(), door.LineSettingsAtStart());
  }
}

TEST(DoorKit, CallerHangingUpEndsTheCallWithTheDropFileWritten) {
  if (FakeTimeLibrary().empty()) GTEST_SKIP() << "libfaketime is not installed";
  for (const LineCase& c : kLines) {
    SCOPED_TRACE(c.name);
    DoorProcess door;
    auto started = StartProbe(door, c);
    ASSERT_TRUE(door.WaitForText("Your name? ")) << door.Screen() << door.ErrorOutput();
    door.Type("An");
    ASSERT_TRUE(door.WaitForText("Your name? An")) << door.Screen();
    std::this_thread::sleep_until(started + kPastTheMinute);
    door.HangUp();
    EXPECT_EQ(door.WaitForExit(), 0) << door.ErrorOutput();
    EXPECT_EQ(SplitLines(door.ReadFile("DOOR.SYS")), DoorSysWithMinutesLeft("59"));
    EXPECT_FALSE(door.FileExists("PHAND.ERR")) << door.ReadFile("PHAND.ERR");
  }
}

TEST(DoorKit, BbsSignalEndsTheCallWithTheDropFileWritten) {
  if (FakeTimeLibrary().empty()) GTEST_SKIP() << "libfaketime is not installed";
  struct SignalCase {
    const char* name;
    int signal;
    const LineCase& line;
  } cases[] = {
      {"SIGHUP on COM1", SIGHUP, kLines[0]},
      {"SIGHUP with /FD", SIGHUP, kLines[1]},
      {"SIGTERM with /FD", SIGTERM, kLines[1]},
  };
  for (const SignalCase& c : cases) {
    SCOPED_TRACE(c.name);
    DoorProcess door;
    auto started = StartProbe(door, c.line);
    ASSERT_TRUE(door.WaitForText("Your name? ")) << door.Screen() << door.ErrorOutput();
    std::this_thread::sleep_until(started + kPastTheMinute);
    // The line stays up: the BBS signals first and hangs up later.
    ASSERT_EQ(kill(door.Pid(), c.signal), 0);
    EXPECT_EQ(door.WaitForExit(), 0) << door.ErrorOutput();
    EXPECT_EQ(SplitLines(door.ReadFile("DOOR.SYS")), DoorSysWithMinutesLeft("59"));
    EXPECT_FALSE(door.FileExists("PHAND.ERR")) << door.ReadFile("PHAND.ERR");
    EXPECT_EQ(door.Screen().find("Thank you"), std::string::npos) << door.Screen();
    EXPECT_EQ(door.CurrentLineSettings(), door.LineSettingsAtStart());
  }
}

TEST(DoorKit, MirrorsTheCallOnTheSysopsScreen) {
  DoorProcess door;
  door.WriteFile("DOOR.CFG", CrLfText(ConfigLines(door.Path("DOOR.SYS"))));
  door.WriteFile("DOOR.SYS", CrLfText(DoorSysLines()));
  door.Start({.program = DoorProbeBinary(), .arguments = {"DOOR.CFG"}, .localTerminal = true});
  ASSERT_TRUE(door.WaitForLocalText("Your name? ")) << door.LocalScreen() << door.ErrorOutput();
  ASSERT_TRUE(door.WaitForLocalText("JOHN DOE")) << door.LocalScreen();
  EXPECT_NE(door.LocalRow(24).find("JOHN DOE"), std::string::npos) << door.LocalScreen();
  door.Type("Bo");
  EXPECT_TRUE(door.WaitForLocalText("Your name? Bo")) << door.LocalScreen();
  EXPECT_TRUE(door.WaitForText("Your name? Bo")) << door.Screen();
  door.HangUp();
  EXPECT_TRUE(door.WaitForLocalText("Carrier lost ...")) << door.LocalScreen();
  EXPECT_EQ(door.WaitForExit(), 0) << door.ErrorOutput();
  EXPECT_EQ(door.CurrentLocalSettings(), door.LocalSettingsAtStart());
}

}  // namespace

namespace {

// The idle re-open (50 and 110 seconds after the last key) on a pty: had
// the door closed its descriptor, a BBS holding only the master would read
// EIO and take the door as gone. The door keeps its very open file.
TEST(DoorKit, IdleReopenOnAPtyNeverHangsTheLineUp) {
  if (FakeTimeLibrary().empty()) GTEST_SKIP() << "libfaketime is not installed";
  DoorProcess door;
  door.WriteFile("DOOR.CFG", CrLfText(ConfigLines(door.Path("DOOR.SYS"))));
  door.WriteFile("DOOR.SYS", CrLfText(DoorSysLines()));
  // Five times as fast: every look at the clock lands inside each window.
  door.Start({.program = DoorProbeBinary(), .arguments = {"DOOR.CFG"},
              .environment = FakeTimeEnvironment("+0 x5")});
  ASSERT_TRUE(door.WaitForText("Your name? ")) << door.Screen() << door.ErrorOutput();
  // The open file the door drives the line through, as the test sees it.
  const int doorsFile = door.TakeDoorsLineFile();
  ASSERT_GE(doorsFile, 0) << "no pidfd_getfd on this system?";
  // Past the first window and its re-opens (2 s each), well before the second.
  std::this_thread::sleep_for(std::chrono::seconds(70 / 5));
  EXPECT_TRUE(door.DoorStillHolds(doorsFile));
  close(doorsFile);
  door.Type("Ann\r");
  ASSERT_TRUE(door.WaitForText("Hello, Ann!")) << door.Screen();
  door.Type("\r");
  EXPECT_EQ(door.WaitForExit(), 0) << door.ErrorOutput();
  EXPECT_FALSE(door.FileExists("PHAND.ERR")) << door.ReadFile("PHAND.ERR");
}

}  // namespace

namespace {

// A port line nobody can read is no local call: under /FD the caller would
// wait unseen at the first question. It is a drop-file error, logged.
TEST(DoorKit, GarbledPortLineIsLoggedAndTheCallHandedBack) {
  const std::string garbled[] = {std::string("COM\0" "1:", 6), "garbage"};
  for (const LineCase& c : kLines) {
    for (const std::string& port : garbled) {
      SCOPED_TRACE(std::string(c.name) + ", port line " + (port[3] == '\0' ? "COM\\0 1:" : port));
      DoorProcess door;
      std::vector<std::string> dropFile = DoorSysLines();
      dropFile[0] = port;
      door.WriteFile("DOOR.CFG", CrLfText(ConfigLines(door.Path("DOOR.SYS"))));
      door.WriteFile("DOOR.SYS", CrLfText(dropFile));
      door.Start({.program = DoorProbeBinary(), .arguments = c.arguments, .line = c.line});
      EXPECT_EQ(door.WaitForExit(10000ms), 0) << door.ErrorOutput();
      EXPECT_EQ(door.ReadFile("PHAND.ERR").rfind("Porthand: ERROR #  52  in Line 30  ON ", 0), 0u)
          << door.ReadFile("PHAND.ERR");
      EXPECT_EQ(door.ReadFile("DOOR.SYS"), CrLfText(dropFile));
      EXPECT_EQ(door.Screen().find("Your name?"), std::string::npos) << door.Screen();
    }
  }
}

}  // namespace
