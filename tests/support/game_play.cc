/*
 * Plays the door by waiting for known text on a screen before sending the next keys, so input does
 * not run ahead of the prompts. The bool helpers report a missing prompt by returning false and
 * can be chained, as PlayShortGame does; GoToForcePrompt and PlayTwentyFiveThrows report through
 * gtest instead. CarryOver works on the files in two work directories, not on the screen.
 */
#include "tests/support/game_play.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>

using std::chrono::milliseconds;

std::vector<std::pair<std::string, std::string>> FastClock(int speed) {
  return FakeTimeEnvironment("+0 x" + std::to_string(speed));
}

// Rows are read again until the deadline, which a steady clock keeps free of changes to the system
// time. Columns count from 1, and a `wait` of zero returns false without a look at the row.
bool WaitForField(DoorProcess& door, int row, int column, const std::string& text, bool local,
                  milliseconds wait) {
  auto deadline = std::chrono::steady_clock::now() + wait;
  while (std::chrono::steady_clock::now() < deadline) {
    std::string shown = local ? door.LocalRow(row) : door.Row(row);
    // Pads a short row with blanks, since compare() throws when its start lies past the end. For "
    // 0 " at column 75 the row grows to at least 77 characters.
    shown.resize(std::max(shown.size(), static_cast<size_t>(column - 1 + text.size())), ' ');
    if (shown.compare(column - 1, text.size(), text) == 0) return true;
    // Only to take the program's output in while we wait.
    if (local) {
      door.WaitForLocalText("\x01", milliseconds(20));
    } else {
      door.WaitForText("\x01", milliseconds(20));
    }
  }
  return false;
}

// 7 becomes " 7", 0 becomes " 0" and -7 stays "-7".
std::string Signed(int value) { return (value >= 0 ? " " : "") + std::to_string(value); }

// ASSERT_TRUE leaves this function alone, so a caller that must stop too has to check for a fatal
// failure.
void GoToForcePrompt(DoorProcess& door) {
  ASSERT_TRUE(door.WaitForText("Turn Color On < Y/n >? ")) << door.Screen();
  door.Type("Y");
  ASSERT_TRUE(door.WaitForText("ENTER")) << door.Screen();
  door.Type("\r");
  ASSERT_TRUE(door.WaitForText("Quick Instructions For Klinkum?")) << door.Screen();
  door.Type("N");
  ASSERT_TRUE(door.WaitForText(kForcePrompt)) << door.Screen();
}

bool AnswerColourPrompt(DoorProcess& door) {
  if (!door.WaitForText("Turn Color On < Y/n >? ")) return false;
  door.Type("y");
  return true;
}

bool QuitAtTheFirstThrow(DoorProcess& door) {
  if (!door.WaitForText("Welcome To The Game Of Klinkum!") || !door.WaitForText("ENTER"))
    return false;
  door.Type("\r");
  if (!door.WaitForText("Quick Instructions For Klinkum?")) return false;
  door.Type("N");
  if (!door.WaitForText(kForcePrompt)) return false;
  door.Type("Q\r");
  return true;
}

bool PlayShortGame(DoorProcess& door) {
  if (!AnswerColourPrompt(door) || !QuitAtTheFirstThrow(door)) return false;
  if (!door.WaitForText("Klinkum Top Ten Scores") || !door.WaitForText("ENTER")) return false;
  door.Type("\r");
  return door.WaitForExit(milliseconds(10000)) == 0;
}

int PlayTwentyFiveThrows(DoorProcess& door, bool local, const std::function<void(int left)>& answer) {
  const std::string prompt = "To Determine The Force Of This Throw: ";
  for (int left = 25; left >= 1; left--) {
    // The prompt reads the same for each throw; the count in row 9 is what tells this pass from
    // the one before.
    EXPECT_TRUE(WaitForField(door, 9, 75, Signed(left), local))
        << (local ? door.LocalScreen() : door.Screen());
    EXPECT_TRUE(local ? door.WaitForLocalText(prompt) : door.WaitForText(prompt));
    if (answer) {
      answer(left);
    } else if (local) {
      door.TypeLocal("43\r");
    } else {
      door.Type("43\r");
    }
  }
  EXPECT_TRUE(WaitForField(door, 9, 75, " 0 ", local))
      << (local ? door.LocalScreen() : door.Screen());
  // Takes columns 60 to 64; atoi skips leading blanks and gives 0 when no number follows.
  std::string scoreShown = (local ? door.LocalRow(9) : door.Row(9)).substr(59, 5);
  return std::atoi(scoreShown.c_str());
}

void CarryOver(const DoorProcess& from, const DoorProcess& to) {
  namespace fs = std::filesystem;
  // The iterator yields a directory before its contents, so the target directory exists when its
  // files are copied.
  for (const auto& entry : fs::recursive_directory_iterator(from.WorkDir())) {
    fs::path relative = fs::relative(entry.path(), from.WorkDir());
    if (relative == "DOOR.SYS" || relative == "DOOR.CFG") continue;
    fs::path copy = to.Path(relative.string());
    if (entry.is_directory()) {
      fs::create_directories(copy);
    } else {
      // Throws if the target file already exists.
      fs::copy_file(entry.path(), copy);
    }
    fs::last_write_time(copy, fs::last_write_time(entry.path()));
  }
}
