// The sysop's keys where the door's own terminal is the caller's: a BBS
// that runs its doors on a pseudo-terminal, with a command line that lacks
// /FD. Whatever the caller sends there (F5, the time and level keys, F8,
// F10, Alt-X) starts no process and leaves their record as it came. And
// where the sysop is at the keyboard, F5 opens the shell only in a LOCAL
// game or with /SHELL.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "tests/support/door_files.h"
#include "tests/support/door_process.h"

namespace {

// The keys of the sysop, as an xterm sends them.
const std::string kSysopKeys =
    "\x1b[15~"                    // F5 shell
    "\x1b[C\x1b[C\x1b[C"          // Right: level up, three times
    "\x1b[A\x1b[A\x1b[A"          // Up: five minutes more, three times
    "\x1b[21~"                    // F10 chat
    "\x1bx"                       // Alt-X
    "\x1b[19~";                   // F8 drop the caller
const std::string kF5 = "\x1b[15~";

using Environment = std::vector<std::pair<std::string, std::string>>;

// A shell that only leaves a mark; the clock starts just after a whole
// minute and runs at the real rate, so the minutes shown stay put.
Environment ShellAndClock(DoorProcess& door) {
  door.WriteFile("shell.sh", "#!/bin/sh\ntouch '" + door.Path("shell_ran") + "'\n");
  chmod(door.Path("shell.sh").c_str(), 0755);
  Environment environment = {{"SHELL", door.Path("shell.sh")}};
  for (auto& setting : FakeTimeEnvironment("@2026-12-22 10:00:02")) environment.push_back(setting);
  return environment;
}

// The probe's question answered with `typed`, its pause ended, the call
// handed back; `check` looks at the screens before the door leaves them.
void AnswerAndLeave(DoorProcess& door, bool local, const std::string& typed, const std::string& hello,
                    const std::function<void()>& check = [] {}) {
  auto type = [&](const std::string& keys) { local ? door.TypeLocal(keys) : door.Type(keys); };
  auto wait = [&](const std::string& text) {
    return local ? door.WaitForLocalText(text) : door.WaitForText(text);
  };
  type(typed);
  ASSERT_TRUE(wait(hello)) << (local ? door.LocalScreen() : door.Screen());
  ASSERT_TRUE(wait("to Continue"));
  check();
  type("\r");
  EXPECT_EQ(door.WaitForExit(), 0) << door.ErrorOutput();
}

// DOOR32.SYS under a BBS's standard I/O says comm type 0, handle -1: a
// local call, whose keyboard is the caller's terminal.
TEST(SysopPowers, LocalCallOfDoor32SysOnTheCallersTerminal) {
  if (FakeTimeLibrary().empty()) GTEST_SKIP() << "libfaketime is not installed";
  DoorProcess door;
  const std::vector<std::string> lines = StandardIoDoor32SysLines();
  door.WriteFile("DOOR.CFG", CrLfText(ConfigLines(door.Path("DOOR32.SYS"))));
  door.WriteFile("DOOR32.SYS", CrLfText(lines));
  door.Start({.program = DoorProbeBinary(),
              .arguments = {"DOOR.CFG"},
              .line = LineKind::kStandardIo,
              .environment = ShellAndClock(door)});
  ASSERT_TRUE(door.WaitForText("Your name? ")) << door.Screen() << door.ErrorOutput();
  // The caller sees the status line: level 100, 60 minutes left. It is
  // drawn at the door's first wait, which may come after the prompt.
  ASSERT_TRUE(door.WaitForText("Sec(0)=100")) << door.Screen();
  const std::string status = door.Row(25);
  ASSERT_EQ(status.substr(70, 3), " 60") << status;

  ASSERT_NO_FATAL_FAILURE(AnswerAndLeave(door, false, kSysopKeys + "Ann\r", "Hello, Ann!",
                                         [&] { EXPECT_EQ(door.Row(25), status); }));
  EXPECT_FALSE(door.FileExists("shell_ran"));
  EXPECT_EQ(door.Received().find("Sysop CHAT"), std::string::npos);
  EXPECT_EQ(door.ReadFile("DOOR32.SYS"), CrLfText(lines));
  EXPECT_EQ(door.CurrentLineSettings(), door.LineSettingsAtStart());
}

// DOOR.SYS says COM1: for a remote call, and COM1 names the caller's own
// terminal, a device without modem lines: it is the line, and the door has
// no sysop's terminal.
TEST(SysopPowers, SerialLineThatIsTheDoorsOwnTerminal) {
  if (FakeTimeLibrary().empty()) GTEST_SKIP() << "libfaketime is not installed";
  if (std::string lack = EmulatorLacksTerminalDevice(); !lack.empty()) GTEST_SKIP() << lack;
  DoorProcess door;
  door.WriteFile("DOOR.CFG", CrLfText(ConfigLines(door.Path("DOOR.SYS"))));
  door.WriteFile("DOOR.SYS", CrLfText(DoorSysLines()));
  Environment environment = ShellAndClock(door);
  environment.emplace_back("COM1", "/dev/tty");
  door.Start({.program = DoorProbeBinary(),
              .arguments = {"DOOR.CFG"},
              .line = LineKind::kStandardIo,
              .environment = environment});
  ASSERT_TRUE(door.WaitForText("Your name? ")) << door.Screen() << door.ErrorOutput();
  // On the line Alt-X is Esc, then an x typed.
  ASSERT_NO_FATAL_FAILURE(AnswerAndLeave(door, false, kSysopKeys + "Ann\r", "Hello, xAnn!"));
  // The sysop's screen never reached the caller.
  EXPECT_EQ(door.Received().find("HOME=Help"), std::string::npos) << door.Received();
  EXPECT_FALSE(door.FileExists("shell_ran"));
  std::vector<std::string> handedBack = SplitLines(door.ReadFile("DOOR.SYS"));
  ASSERT_EQ(handedBack.size(), DoorSysLines().size());
  EXPECT_EQ(handedBack[14], "100");  // the level
  EXPECT_EQ(handedBack[18], "60");   // the minutes left
  EXPECT_EQ(door.CurrentLineSettings(), door.LineSettingsAtStart());
}

// The sysop at a terminal of the door's own, the caller on COM1.
TEST(SysopPowers, ShellOnlyInALocalGameOrWithTheShellOption) {
  if (FakeTimeLibrary().empty()) GTEST_SKIP() << "libfaketime is not installed";
  struct Row {
    const char* name;
    std::vector<std::string> arguments;
    bool shell;
  } rows[] = {
      {"LOCAL", {"LOCAL"}, true},
      {"LOCAL and /SHELL", {"LOCAL", "/SHELL"}, true},
      {"a call with /SHELL", {"DOOR.CFG", "/SHELL"}, true},
      {"a call without /SHELL", {"DOOR.CFG"}, false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    DoorProcess door;
    door.WriteFile("DOOR.CFG", CrLfText(ConfigLines(door.Path("DOOR.SYS"))));
    door.WriteFile("DOOR.SYS", CrLfText(DoorSysLines()));
    door.Start({.program = DoorProbeBinary(),
                .arguments = row.arguments,
                .localTerminal = true,
                .environment = ShellAndClock(door)});
    ASSERT_TRUE(door.WaitForLocalText("Your name? ")) << door.LocalScreen() << door.ErrorOutput();
    door.TypeLocal("\x1b[H");  // HOME: the help bar
    ASSERT_TRUE(door.WaitForLocalText(row.shell ? "F5=Shell" : "F5=/SHELL")) << door.LocalScreen();
    door.TypeLocal(kF5);
    if (row.shell) {
      ASSERT_TRUE(door.WaitForLocalText("I'm back. Thanks for waiting!")) << door.LocalScreen();
      door.TypeLocal("\r");
    }
    ASSERT_NO_FATAL_FAILURE(AnswerAndLeave(door, true, "Ann\r", "Hello, Ann!"));
    EXPECT_EQ(door.FileExists("shell_ran"), row.shell);
  }
}

}  // namespace
