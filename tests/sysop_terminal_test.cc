// The sysop's keys typed on a real local terminal: the probe door or the
// game on COM1 with a second pseudo-terminal as the sysop's console, keys
// sent as an xterm sends them. The clock starts just after a whole minute and runs at
// the real rate, so no minute passes while a test runs.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "tests/support/door_files.h"
#include "tests/support/door_process.h"

namespace {

using namespace std::chrono_literals;

const std::string kUp = "\x1b[A";
const std::string kF5 = "\x1b[15~";
const std::string kF8 = "\x1b[19~";
const std::string kF10 = "\x1b[21~";

// Starts `program` for a remote caller on COM1 with the sysop at the
// local terminal.
void StartWithSysop(DoorProcess& door, const std::string& program,
                    std::vector<std::pair<std::string, std::string>> environment = {},
                    const std::vector<std::string>& arguments = {"DOOR.CFG"}) {
  door.WriteFile("DOOR.CFG", CrLfText(ConfigLines(door.Path("DOOR.SYS"))));
  door.WriteFile("DOOR.SYS", CrLfText(DoorSysLines()));
  for (auto& setting : FakeTimeEnvironment("@2026-12-22 10:00:02")) environment.push_back(setting);
  door.Start({.program = program,
              .arguments = arguments,
              .localTerminal = true,
              .environment = environment});
}

const char kQuestion[] = "Do You Want To Read The Quick Instructions For Klinkum?  Y/n ";
const char kForcePrompt[] = "To Determine The Force Of This Throw: ";

// The game for a caller who turns colour on (so that the repaint can put
// every row back), stopped at its first question with the title shown.
void StartGameWithSysop(DoorProcess& door,
                        std::vector<std::pair<std::string, std::string>> environment = {},
                        const std::vector<std::string>& arguments = {"DOOR.CFG"}) {
  StartWithSysop(door, KlinkumBinary(), std::move(environment), arguments);
  ASSERT_TRUE(door.WaitForText("Turn Color On < Y/n >? ")) << door.Screen() << door.ErrorOutput();
  door.Type("y");
  ASSERT_TRUE(door.WaitForText("ENTER")) << door.Screen();
  door.Type("\r");
  ASSERT_TRUE(door.WaitForText(kQuestion)) << door.Screen();
  ASSERT_TRUE(door.WaitForLocalText(kQuestion)) << door.LocalScreen();
}

// Waits until `done` holds, taking both sides' output in meanwhile.
bool WaitUntil(DoorProcess& door, const std::function<bool()>& done) {
  const auto deadline = std::chrono::steady_clock::now() + kDefaultWait;
  while (std::chrono::steady_clock::now() < deadline) {
    if (done()) return true;
    door.WaitForText("\x01", 20ms);  // pumps both terminals
  }
  return done();
}

// Minutes left on the local status line (row 25, columns 71..73).
std::string MinutesLeftShown(DoorProcess& door) {
  std::string row = door.LocalRow(25);
  row.resize(80, ' ');
  return row.substr(70, 3);
}

// Rows 1..23 of a screen.
std::vector<std::string> CallRows(DoorProcess& door, bool local) {
  std::vector<std::string> rows;
  for (int row = 1; row <= 23; ++row) rows.push_back(local ? door.LocalRow(row) : door.Row(row));
  return rows;
}

TEST(SysopTerminal, UpArrowsGiveTimeAndF8SendsTheCallerBack) {
  if (FakeTimeLibrary().empty()) GTEST_SKIP() << "libfaketime is not installed";
  DoorProcess door;
  StartWithSysop(door, DoorProbeBinary());
  ASSERT_TRUE(door.WaitForLocalText("Your name? ")) << door.LocalScreen() << door.ErrorOutput();
  // The status line is drawn at the door's first wait, a moment after the prompt.
  ASSERT_TRUE(WaitUntil(door, [&] { return MinutesLeftShown(door) == " 60"; }))
      << door.LocalScreen();
  for (int i = 0; i < 3; ++i) door.TypeLocal(kUp);
  EXPECT_TRUE(WaitUntil(door, [&] { return MinutesLeftShown(door) == " 75"; }))
      << door.LocalScreen();

  door.TypeLocal(kF8);
  EXPECT_TRUE(door.WaitForText("Thank you for using Door Probe")) << door.Screen();
  EXPECT_TRUE(door.WaitForText("Please wait while Test Board reloads.")) << door.Screen();
  EXPECT_EQ(door.WaitForExit(), 0) << door.ErrorOutput();
  std::vector<std::string> handedBack = DoorSysLines();
  handedBack[18] = "75";
  EXPECT_EQ(SplitLines(door.ReadFile("DOOR.SYS")), handedBack);
  EXPECT_EQ(door.CurrentLocalSettings(), door.LocalSettingsAtStart());
}

TEST(SysopTerminal, ChatWithTheCallerThenBothScreensComeBack) {
  if (FakeTimeLibrary().empty()) GTEST_SKIP() << "libfaketime is not installed";
  DoorProcess door;
  ASSERT_NO_FATAL_FAILURE(StartGameWithSysop(door));
  const std::vector<std::string> callerBefore = CallRows(door, false);
  const std::vector<std::string> localBefore = CallRows(door, true);

  door.TypeLocal(kF10);
  ASSERT_TRUE(door.WaitForText("Sysop CHAT active at 10:00")) << door.Screen();
  // The caller's Esc is only a key; the chat goes on.
  door.Type("Hello sysop\r\x1b");
  // A key of the sysop's in the pass that takes the caller's Enter would
  // be lost: wait for the next line.
  ASSERT_TRUE(WaitUntil(door, [&] { return door.Cursor() == std::make_pair(4, 1); }))
      << door.Screen();
  door.TypeLocal("Hi caller\r");
  ASSERT_TRUE(door.WaitForText("Hi caller")) << door.Screen();
  ASSERT_TRUE(door.WaitForLocalText("Hi caller")) << door.LocalScreen();
  EXPECT_EQ(door.Row(3), "Hello sysop");
  EXPECT_EQ(door.Row(4), "Hi caller");
  EXPECT_EQ(door.LocalRow(3), "Hello sysop");
  EXPECT_EQ(door.LocalRow(4), "Hi caller");

  door.TypeLocal("\x1b");
  ASSERT_TRUE(door.WaitForText("Sysop CHAT ended at 10:00")) << door.Screen();
  ASSERT_TRUE(door.WaitForText("to Continue")) << door.Screen();
  door.Type("\r");
  EXPECT_TRUE(WaitUntil(door, [&] { return CallRows(door, false) == callerBefore; }))
      << door.Screen();
  EXPECT_TRUE(WaitUntil(door, [&] { return CallRows(door, true) == localBefore; }))
      << door.LocalScreen();

  door.Type("N");
  EXPECT_TRUE(door.WaitForText(kForcePrompt)) << door.Screen();
  door.HangUp();
  EXPECT_EQ(door.WaitForExit(), 0) << door.ErrorOutput();
}

TEST(SysopTerminal, ShellGetsTheTerminalInItsNormalModeAndGivesItBack) {
  if (FakeTimeLibrary().empty()) GTEST_SKIP() << "libfaketime is not installed";
  DoorProcess door;
  // A shell that waits for one line from the sysop.
  door.WriteFile("shell.sh",
                 "#!/bin/sh\n"
                 "echo In the shell\n"
                 "read line\n"
                 "echo \"$line\" > shell_line.txt\n");
  chmod(door.Path("shell.sh").c_str(), 0755);
  ASSERT_NO_FATAL_FAILURE(
      StartGameWithSysop(door, {{"SHELL", door.Path("shell.sh")}}, {"DOOR.CFG", "/SHELL"}));
  const std::vector<std::string> callerBefore = CallRows(door, false);
  const std::vector<std::string> localBefore = CallRows(door, true);

  door.TypeLocal(kF5);
  ASSERT_TRUE(door.WaitForText("Sysop has exited to DOS ...")) << door.Screen();
  ASSERT_TRUE(door.WaitForLocalText("In the shell")) << door.LocalScreen() << door.ErrorOutput();
  EXPECT_EQ(door.CurrentLocalSettings(), door.LocalSettingsAtStart());
  // The caller presses Enter while nobody reads the line: it ends the
  // pause after the shell.
  door.Type("\r");
  door.TypeLocal("done\r");

  EXPECT_TRUE(WaitUntil(door, [&] { return CallRows(door, false) == callerBefore; }))
      << door.Screen() << door.ErrorOutput();
  EXPECT_TRUE(WaitUntil(door, [&] { return CallRows(door, true) == localBefore; }))
      << door.LocalScreen();
  EXPECT_NE(door.Received().find("I'm back. Thanks for waiting!"), std::string::npos);
  EXPECT_EQ(door.ReadFile("shell_line.txt"), "done\n");
  LineSettings after = door.CurrentLocalSettings();
  EXPECT_FALSE(after.Canonical());
  EXPECT_FALSE(after.Echoes());

  door.Type("N");
  EXPECT_TRUE(door.WaitForText(kForcePrompt)) << door.Screen();
  door.HangUp();
  EXPECT_EQ(door.WaitForExit(), 0) << door.ErrorOutput();
  EXPECT_EQ(door.CurrentLocalSettings(), door.LocalSettingsAtStart());
}

}  // namespace
