// What a caller's terminal sends, through the real program on a
// pseudo-terminal line: pastes and floods at the force prompt, erasing at
// the right margin, and the minutes handed back after a keyboard time-out
// on a fast clock.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "tests/support/door_files.h"
#include "tests/support/door_process.h"
#include "tests/support/game_play.h"
#include "tests/support/tmux_screen.h"

namespace {

using std::chrono::milliseconds;


int Count(const std::string& text, const std::string& what) {
  int n = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

void StartCall(DoorProcess& door, const std::vector<std::pair<std::string, std::string>>& env = {}) {
  door.WriteFile("DOOR.CFG", CrLfText(ConfigLines(door.Path("DOOR.SYS"))));
  door.WriteFile("DOOR.SYS", CrLfText(DoorSysLines()));
  door.Start({.program = KlinkumBinary(), .arguments = {"DOOR.CFG"}, .environment = env});
}

// The door takes a force again: the washer flies.
void ExpectForceTaken(DoorProcess& door) {
  const int before = Count(door.Received(), "Invalid Input!");
  door.Type("35\r");
  EXPECT_TRUE(door.WaitForText(" Throwing ")) << door.Screen();
  EXPECT_EQ(Count(door.Received(), "Invalid Input!"), before) << door.Screen();
}

TEST(CallerKeys, PasteWithoutBlanksIsAnsweredAtOnce) {
  DoorProcess door;
  StartCall(door);
  ASSERT_NO_FATAL_FAILURE(GoToForcePrompt(door));
  // 160 KB in one write: the harness gives up after five seconds if the
  // door does not keep reading.
  door.Type(std::string(160 * 1024, '7') + "\r");
  ASSERT_TRUE(door.WaitForText("Invalid Input!", milliseconds(1000))) << door.Screen();
  // Every key beyond the answer's limit together: one bell.
  EXPECT_EQ(Count(door.Received(), "\a"), 2) << "the limit's bell and the one of Invalid Input!";
  ASSERT_TRUE(door.WaitForText(kForcePrompt));
  ExpectForceTaken(door);
  door.HangUp();
  EXPECT_EQ(door.WaitForExit(), 0);
}

TEST(CallerKeys, PastedLinesAreDroppedAfterInvalidInput) {
  DoorProcess door;
  StartCall(door);
  ASSERT_NO_FATAL_FAILURE(GoToForcePrompt(door));
  std::string lines;
  for (int i = 0; i < 800; ++i) lines += "line " + std::to_string(i) + " of a pasted text\r\n";
  const auto start = std::chrono::steady_clock::now();
  door.Type(lines);
  ASSERT_TRUE(door.WaitForText("Invalid Input!", milliseconds(1000))) << door.Screen();
  // After the two seconds of "Invalid Input!" the prompt is back, with
  // nothing of the paste behind it.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (door.Row(12).find("Force Of This Throw:") == std::string::npos &&
         std::chrono::steady_clock::now() < deadline) {
    door.WaitForText("\x01", milliseconds(50));
  }
  ExpectForceTaken(door);
  EXPECT_LE(Count(door.Received(), "Invalid Input!"), 2);
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(20));
  door.HangUp();
  EXPECT_EQ(door.WaitForExit(), 0);
}

TEST(CallerKeys, KeyboardTimeOutHandsBackTheMinutesUsed) {
  if (FakeTimeLibrary().empty()) GTEST_SKIP() << "libfaketime is not installed";
  DoorProcess door;
  // 20 times as fast: the five idle minutes take 15 seconds.
  StartCall(door, FakeTimeEnvironment("@2026-12-22 10:00:40 x20"));
  ASSERT_TRUE(door.WaitForText("Turn Color On < Y/n >? ")) << door.Screen();
  door.Type("Y");
  // Nobody presses Enter at the title.
  ASSERT_TRUE(door.WaitForText("ENTER")) << door.Screen();
  ASSERT_TRUE(door.WaitForText("Keyboard timeout after 5.0 minutes", milliseconds(40000)))
      << door.Screen();
  ASSERT_EQ(door.WaitForExit(milliseconds(10000)), 0) << door.ErrorOutput();
  std::vector<std::string> dropFile = SplitLines(door.ReadFile("DOOR.SYS"));
  ASSERT_GE(dropFile.size(), 19u);
  // Started at 10:00, ended after five idle minutes and the 3-second notice,
  // between 10:05 and 10:07 however slowly the machine ran.
  const int left = std::atoi(dropFile[18].c_str());
  EXPECT_GE(left, 53);
  EXPECT_LE(left, 55);
}

// Until the door has sent nothing for a moment (at most a few seconds).
void WaitUntilQuiet(DoorProcess& door) {
  for (int i = 0; i < 50; ++i) {
    const size_t sent = door.Received().size();
    door.WaitForText("\x01", milliseconds(100));
    if (door.Received().size() == sent) return;
  }
}

// Erasing a long answer at the force prompt: each Backspace takes back
// exactly what the echo showed, and the prompt's row and the play box come
// back as they were before the first key; the answer is as typed.
TEST(CallerKeys, ErasingALongForceAnswerLeavesThePromptAndTheBox) {
  if (FakeTimeLibrary().empty()) GTEST_SKIP() << "libfaketime is not installed";
  struct Row {
    const char* name;
    std::string typed;
  } rows[] = {
      {"200 characters without a blank", std::string(200, '7')},
      {"words that wrap", [] {
         std::string words;
         while (words.size() < 200) words += "wind ";
         return words;
       }()},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    DoorProcess door;
    StartCall(door, FastClock(10));
    ASSERT_NO_FATAL_FAILURE(GoToForcePrompt(door));
    const std::string before = door.Screen();
    const auto cursor = door.Cursor();
    door.Type(row.typed);
    WaitUntilQuiet(door);
    EXPECT_NE(door.Screen(), before);
    std::string erase;
    for (size_t i = 0; i < row.typed.size(); ++i) erase += (i % 2 == 0 ? "\x7F" : "\b");
    door.Type(erase);
    WaitUntilQuiet(door);
    EXPECT_EQ(door.Screen(), before);
    EXPECT_EQ(door.Cursor(), cursor);
    ExpectForceTaken(door);
    door.HangUp();
    EXPECT_EQ(door.WaitForExit(), 0);
  }
}

// The force answer is echoed from column 72, so its ninth key lands on the
// last column, where terminals disagree on where the cursor then stands.
// Typing up to and past the edge and erasing part or all of it shows the
// same row in libvterm and in tmux: what was typed and not erased, the last
// column holding the latest key of a row that cannot wrap; a blank on the
// last column wraps the row with nothing carried.
TEST(CallerKeys, ErasingAtTheRightMarginShowsTheSameInEveryTerminal) {
  if (!TmuxMissing().empty()) GTEST_SKIP() << TmuxMissing();
  struct Case {
    std::string typed;
    size_t erased;
    std::string shown;  // the answer's cells from column 72, trailing blanks cut
  } cases[] = {
      {"123456789", 9, ""},           {"123456789", 1, "12345678"},  {"123456789", 2, "1234567"},
      {"12345678", 8, ""},            {"12345678", 1, "1234567"},    {"1234567890", 1, "123456789"},
      {"1234567890", 2, "12345678"},  {"123456789ABC", 3, "123456789"},
      {"123456789ABC", 4, "12345678"}, {"123456789ABC", 12, ""},     {"1234567", 7, ""},
      // The first Backspace on the empty row below only goes back up.
      {"12345678 ", 0, "12345678"},   {"12345678 ", 1, "12345678"},  {"12345678 ", 2, "12345678"},
      {"12345678 ", 3, "1234567"},
  };
  DoorProcess door;
  StartCall(door);
  ASSERT_NO_FATAL_FAILURE(GoToForcePrompt(door));
  const std::string prompt = door.Row(12);
  ASSERT_EQ(prompt.size(), 70u) << prompt;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed + ", " + std::to_string(c.erased) + " erased");
    door.Type(c.typed);
    WaitUntilQuiet(door);
    door.Type(std::string(c.erased, '\x7F'));
    WaitUntilQuiet(door);
    EXPECT_EQ(door.Row(12), c.shown.empty() ? prompt : prompt + " " + c.shown) << door.Screen();
    const std::optional<TmuxScreen> tmux = ReplayInTmux(door.Received());
    ASSERT_TRUE(tmux.has_value());
    EXPECT_TRUE(tmux->text == door.Screen()) << "tmux:\n" << tmux->text;
    // The next key goes where the erasing left the cursor.
    EXPECT_EQ(tmux->cursor, door.Cursor());
    // One more than could be left: on an empty answer it does nothing.
    door.Type(std::string(c.typed.size() + 1, '\x7F'));
    WaitUntilQuiet(door);
  }
  EXPECT_EQ(door.Row(12), prompt);
  ExpectForceTaken(door);
  door.HangUp();
  EXPECT_EQ(door.WaitForExit(), 0);
}

}  // namespace
