// The sysop's terminal window at any size: the door on COM1 with a second
// pseudo-terminal as the local screen, read back through libvterm.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "tests/support/door_files.h"
#include "tests/support/door_process.h"

namespace {

using namespace std::chrono_literals;

const char kTooSmall[] = " is too small for 80x25: ";

void StartWithSysop(DoorProcess& door, const std::string& program, int rows, int cols) {
  door.WriteFile("DOOR.CFG", CrLfText(ConfigLines(door.Path("DOOR.SYS"))));
  door.WriteFile("DOOR.SYS", CrLfText(DoorSysLines()));
  door.Start({.program = program,
              .arguments = {"DOOR.CFG"},
              .localTerminal = true,
              .localRows = rows,
              .localCols = cols,
              .environment = FakeTimeEnvironment("@2026-12-22 10:00:02")});
}

std::string Cut(std::string text, int cols) {
  if (static_cast<int>(text.size()) > cols) text.resize(cols);
  text.erase(text.find_last_not_of(' ') + 1);
  return text;
}

std::string Notice(int rows, int cols) {
  const char* cut = rows < 25 && cols < 80 ? "rows and columns are cut"
                    : rows < 25             ? "rows are cut"
                                            : "columns are cut";
  return Cut(" Window " + std::to_string(cols) + "x" + std::to_string(rows) + kTooSmall + cut, cols);
}

// Rows 1..25 of the door's screen as the sysop sees it on a full window:
// rows 1..23 as the caller's, then the status rows.
std::vector<std::string> FullScreen(DoorProcess& door) {
  std::vector<std::string> rows = {""};
  for (int row = 1; row <= 23; ++row) rows.push_back(door.Row(row));
  rows.push_back(door.LocalRow(24));
  rows.push_back(door.LocalRow(25));
  return rows;
}

// What a window of `rows` x `cols` must show of `screen` (FullScreen's rows).
std::vector<std::string> Expected(const std::vector<std::string>& screen, int rows, int cols) {
  std::vector<std::string> shown = {""};
  if (rows >= 25 && cols >= 80) {
    for (int row = 1; row <= rows; ++row) shown.push_back(row <= 25 ? screen[row] : "");
    return shown;
  }
  // From the bottom up: the status rows, the notice, rows 1 and on.
  const int used = rows < 25 ? rows : 25;
  shown.resize(rows + 1);
  for (int row = 1; row <= used - 3; ++row) shown[row] = Cut(screen[row], cols);
  if (used >= 3) shown[used - 2] = Notice(rows, cols);
  if (used >= 2) shown[used - 1] = Cut(screen[24], cols);
  shown[used] = Cut(screen[25], cols);
  return shown;
}

void ExpectWindowShows(DoorProcess& door, const std::vector<std::string>& expected) {
  for (size_t row = 1; row < expected.size(); ++row) {
    SCOPED_TRACE("row " + std::to_string(row));
    EXPECT_EQ(door.LocalRow(static_cast<int>(row)), expected[row]) << door.LocalScreen();
  }
}

TEST(SysopWindow, AnySizeShowsTheStatusRowsAndCutsTheRestWithoutScrolling) {
  if (FakeTimeLibrary().empty()) GTEST_SKIP() << "libfaketime is not installed";
  std::vector<std::string> full;
  std::string callerSaw;
  struct Size {
    int rows, cols;
  } sizes[] = {{25, 80}, {24, 80}, {20, 60}, {50, 132}, {25, 60}, {2, 30}};
  for (const Size& size : sizes) {
    SCOPED_TRACE(std::to_string(size.cols) + "x" + std::to_string(size.rows));
    DoorProcess door;
    StartWithSysop(door, DoorProbeBinary(), size.rows, size.cols);
    ASSERT_TRUE(door.WaitForText("Your name? ")) << door.Screen() << door.ErrorOutput();
    door.Type("Ann");
    ASSERT_TRUE(door.WaitForText("Your name? Ann")) << door.Screen();
    door.WaitForLocalText("\x01", 300ms);  // the local drawing settles
    if (full.empty()) {
      full = FullScreen(door);
      ASSERT_NE(full[24].find("JOHN DOE"), std::string::npos) << door.LocalScreen();
      ASSERT_NE(full[25].find("HOME=Help"), std::string::npos) << door.LocalScreen();
      callerSaw = door.Received();
    }
    ExpectWindowShows(door, Expected(full, size.rows, size.cols));
    // The caller gets the same bytes whatever the sysop's window.
    EXPECT_EQ(door.Received(), callerSaw);
    door.HangUp();
    EXPECT_EQ(door.WaitForExit(), 0) << door.ErrorOutput();
  }
}

TEST(SysopWindow, ResizedInTheMiddleOfAGameIsDrawnAnewAtOnce) {
  if (FakeTimeLibrary().empty()) GTEST_SKIP() << "libfaketime is not installed";
  DoorProcess door;
  StartWithSysop(door, KlinkumBinary(), 25, 80);
  ASSERT_TRUE(door.WaitForText("Turn Color On < Y/n >? ")) << door.Screen() << door.ErrorOutput();
  door.Type("y");
  ASSERT_TRUE(door.WaitForText("ENTER")) << door.Screen();
  door.Type("\r");
  const std::string question = "Quick Instructions For Klinkum?  Y/n ";
  ASSERT_TRUE(door.WaitForText(question)) << door.Screen();
  ASSERT_TRUE(door.WaitForLocalText(question)) << door.LocalScreen();
  const std::vector<std::string> full = FullScreen(door);
  const size_t callerBytes = door.Received().size();

  struct Step {
    int rows, cols;
  } steps[] = {{20, 60}, {24, 80}, {50, 132}, {25, 80}};
  for (const Step& step : steps) {
    SCOPED_TRACE(std::to_string(step.cols) + "x" + std::to_string(step.rows));
    door.ResizeLocal(step.rows, step.cols);
    // Well within the door's one-second wait: the signal wakes it.
    const std::string wanted = step.rows < 25 || step.cols < 80 ? kTooSmall : full[25];
    ASSERT_TRUE(door.WaitForLocalText(wanted.substr(0, 20), 300ms)) << door.LocalScreen();
    door.WaitForLocalText("\x01", 100ms);
    ExpectWindowShows(door, Expected(full, step.rows, step.cols));
    EXPECT_EQ(door.Received().size(), callerBytes);  // the caller never notices
  }

  // The game goes on as before.
  door.Type("N");
  ASSERT_TRUE(door.WaitForText("To Determine The Force Of This Throw: ")) << door.Screen();
  ASSERT_TRUE(door.WaitForLocalText("To Determine The Force Of This Throw: ")) << door.LocalScreen();
  door.HangUp();
  EXPECT_EQ(door.WaitForExit(), 0) << door.ErrorOutput();
  EXPECT_EQ(door.CurrentLocalSettings(), door.LocalSettingsAtStart());
}

}  // namespace
