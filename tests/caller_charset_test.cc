// The caller's character set through the real program: whole games read
// by a terminal of each set, the terminal asked with AUTO, and a UTF-8
// caller's keys.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <string>
#include <vector>

#include "tests/support/door_files.h"
#include "tests/support/door_process.h"
#include "tests/support/game_play.h"

namespace {

using std::chrono::milliseconds;

void StartCall(DoorProcess& door, const std::vector<std::string>& options, CallerTerminal caller,
               bool answers = true, int speed = 10) {
  door.WriteFile("DOOR.CFG", CrLfText(ConfigLines(door.Path("DOOR.SYS"))));
  door.WriteFile("DOOR.SYS", CrLfText(DoorSysLines()));
  std::vector<std::string> arguments = {"DOOR.CFG"};
  arguments.insert(arguments.end(), options.begin(), options.end());
  door.Start({.program = KlinkumBinary(), .arguments = arguments,
              .environment = FastClock(speed), .caller = caller, .callerAnswers = answers});
}

// A whole game, the screen taken at each of its steps (as CP437 bytes),
// each once its last text is there: a prompt, or the end of the call.
std::vector<std::string> PlayAndTakeScreens(DoorProcess& door) {
  std::vector<std::string> screens;
  auto step = [&](const std::string& shown, const std::string& keys, bool take = true) {
    EXPECT_TRUE(door.WaitForText(shown, kLongWait)) << shown << "\n" << door.Screen();
    if (take) screens.push_back(door.Screen());
    if (!keys.empty()) door.Type(keys);
  };
  step("Turn Color On < Y/n >? ", "Y");
  step("ENTER", "\r");
  step("Quick Instructions For Klinkum?  Y/n ", "Y");
  step("===(  New Player Instructions For Klinkum )===", "", false);
  step("ENTER", "\r");
  step(kForcePrompt, "");
  PlayTwentyFiveThrows(door, false);
  // The whole bulletin is there once the pause after it asks.
  step("Klinkum Top Ten Scores", "", false);
  step("Press (ENTER) to Continue", "\r");
  EXPECT_EQ(door.WaitForExit(kLongWait), 0) << door.ErrorOutput();
  screens.push_back(door.Screen());
  return screens;
}

// Throws are drawn from the clock, so numbers differ from game to game:
// a cell showing a digit in either game is not compared. In ASCII a cell
// of the upper half shows some printable look-alike.
void ExpectSameCells(const std::string& want, const std::string& got, bool ascii) {
  const std::vector<std::string> wantRows = SplitLines(want + "\n"), gotRows = SplitLines(got + "\n");
  ASSERT_EQ(wantRows.size(), gotRows.size());
  for (size_t row = 0; row < wantRows.size(); ++row) {
    std::string a = wantRows[row], b = gotRows[row];
    a.resize(80, ' ');
    b.resize(80, ' ');
    for (size_t col = 0; col < 80; ++col) {
      const auto cp437 = static_cast<unsigned char>(a[col]), shown = static_cast<unsigned char>(b[col]);
      if (std::isdigit(cp437) || std::isdigit(shown)) continue;
      const bool same = ascii && cp437 >= 128 ? shown > 32 && shown < 127 : cp437 == shown;
      ASSERT_TRUE(same) << "row " << row + 1 << " column " << col + 1 << "\n"
                        << want << "\n----\n" << got;
    }
  }
}

bool ValidUtf8(const std::string& bytes) {
  for (size_t i = 0; i < bytes.size();) {
    const auto lead = static_cast<uint8_t>(bytes[i]);
    const size_t size = lead < 0x80 ? 1 : (lead >> 5) == 6 ? 2 : (lead >> 4) == 14 ? 3 : (lead >> 3) == 30 ? 4 : 0;
    if (size == 0 || i + size > bytes.size()) return false;
    for (size_t k = 1; k < size; ++k)
      if ((static_cast<uint8_t>(bytes[i + k]) & 0xC0) != 0x80) return false;
    i += size;
  }
  return true;
}

TEST(CallerCharset, AWholeGameLooksTheSameInEverySet) {
  if (FakeTimeLibrary().empty()) GTEST_SKIP() << "libfaketime is not installed";
  DoorProcess reference;
  StartCall(reference, {}, CallerTerminal::kCp437);
  const std::vector<std::string> cp437 = PlayAndTakeScreens(reference);
  ASSERT_FALSE(::testing::Test::HasFailure());
  // The door's own set has box lines, blocks and accents to translate.
  ASSERT_NE(reference.Received().find_first_of("\xB0\xB1\xB2\xDB\xC4\xCD"), std::string::npos);

  struct Row {
    const char* option;
    CallerTerminal terminal;
  } rows[] = {{"/CHARSET:UTF8", CallerTerminal::kUtf8},
              {"/CHARSET:ASCII", CallerTerminal::kAscii},
              {"/charset:cp437", CallerTerminal::kCp437}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.option);
    DoorProcess door;
    StartCall(door, {row.option}, row.terminal);
    const std::vector<std::string> screens = PlayAndTakeScreens(door);
    ASSERT_EQ(screens.size(), cp437.size());
    for (size_t i = 0; i < screens.size(); ++i) {
      SCOPED_TRACE(i);
      ExpectSameCells(cp437[i], screens[i], row.terminal == CallerTerminal::kAscii);
    }
    const std::string& sent = door.Received();
    if (row.terminal == CallerTerminal::kUtf8) {
      EXPECT_TRUE(ValidUtf8(sent));
      EXPECT_NE(sent.find("\xE2\x96\x88"), std::string::npos);  // a block, as U+2588
    }
    if (row.terminal == CallerTerminal::kAscii) {
      EXPECT_EQ(std::count_if(sent.begin(), sent.end(), [](char c) { return (c & 0x80) != 0; }), 0);
    }
    // The files stay the door's: code page 437 whatever the caller's set.
    EXPECT_EQ(door.ReadFile("KlinkumG.BLT").find("\xE2"), std::string::npos);
  }
}

}  // namespace

namespace {

std::string LogLine(DoorProcess& door, const std::string& start) {
  for (const std::string& line : SplitLines(door.ReadFile("Klinkum.LOG")))
    if (line.find(start) != std::string::npos) return line.substr(line.find(start));
  return "";
}

// Until the door has asked the caller's terminal where its cursor is.
bool WaitForQuestion(DoorProcess& door) {
  for (int i = 0; i < 100; ++i) {
    if (door.Received().find("\x1B[6n") != std::string::npos) return true;
    door.WaitForText("\x01", milliseconds(20));
  }
  return false;
}

TEST(CallerCharset, AutoAsksTheCallersTerminal) {
  if (FakeTimeLibrary().empty()) GTEST_SKIP() << "libfaketime is not installed";
  struct Row {
    const char* name;
    CallerTerminal terminal;
    bool answers;
    std::string logged;
  } rows[] = {
      {"a UTF-8 terminal", CallerTerminal::kUtf8, true,
       "character set UTF8, detected: a 3-byte character moved the cursor 1 column"},
      {"a BBS terminal", CallerTerminal::kCp437, true,
       "character set CP437, detected: a 3-byte character moved the cursor 3 columns"},
      {"a terminal that never answers", CallerTerminal::kUtf8, false,
       "character set CP437, the default: the terminal did not report its cursor within 500 ms"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    DoorProcess door;
    StartCall(door, {"/CHARSET:AUTO"}, row.terminal, row.answers, 1);
    ASSERT_TRUE(WaitForQuestion(door)) << door.Received();
    // Typed while the door waits for the answers: the colour prompt takes it.
    door.Type("Y");
    ASSERT_TRUE(door.WaitForText("JOHN, Welcome To The Game Of Klinkum!")) << door.Screen();
    EXPECT_EQ(LogLine(door, "character set"), row.logged) << door.ReadFile("Klinkum.LOG");
    // What the question showed is gone before the first screen.
    const std::string sent = door.Received();
    const std::string afterQuestion = sent.substr(sent.rfind("\x1B[6n") + 4);
    const std::string firstScreen = afterQuestion.substr(0, afterQuestion.find("JOHN"));
    if (row.answers) {
      EXPECT_EQ(firstScreen.substr(0, 6), "\x1B[1;1H") << firstScreen;
    } else {
      EXPECT_EQ(firstScreen.substr(0, 9), "\b \b\b \b\b \b") << firstScreen;
    }
    // From there on the line speaks the set found.
    const bool utf8 = row.logged.find("UTF8") != std::string::npos;
    EXPECT_EQ(afterQuestion.find(utf8 ? "\xC4" : "\xE2\x94\x80") , std::string::npos);
    door.HangUp();
    EXPECT_EQ(door.WaitForExit(kLongWait), 0);
  }
}

// A UTF-8 caller's characters that the game has no use for change no answer.
TEST(CallerCharset, AUtf8CallersKeysAtThePrompts) {
  if (FakeTimeLibrary().empty()) GTEST_SKIP() << "libfaketime is not installed";
  DoorProcess door;
  StartCall(door, {"/CHARSET:UTF8"}, CallerTerminal::kUtf8);
  ASSERT_TRUE(door.WaitForText("Turn Color On < Y/n >? ")) << door.Screen();
  door.Type("\xC3\xA9\xE2\x82\xAC\x1B[AY");
  ASSERT_TRUE(door.WaitForText("ENTER")) << door.Screen();
  door.Type("\r");
  ASSERT_TRUE(door.WaitForText("Quick Instructions For Klinkum?")) << door.Screen();
  // A character split over two writes.
  door.Type("\xE2\x96");
  door.Type("\x88N");
  ASSERT_TRUE(door.WaitForText(kForcePrompt)) << door.Screen();
  door.Type("4\xC3\xA9" "3\xF0\x9F\x98\x80\r");
  EXPECT_TRUE(WaitForField(door, 9, 75, Signed(24), false)) << door.Screen();
  EXPECT_FALSE(door.WaitForText("Invalid Input!", milliseconds(200)));
  door.HangUp();
  EXPECT_EQ(door.WaitForExit(kLongWait), 0);
}

// A local game is drawn on the sysop's terminal in the sysop's set.
TEST(CallerCharset, ALocalGameIsDrawnInTheSysopsSet) {
  struct Row {
    const char* name;
    std::vector<std::string> options;
    bool cp437Terminal;
  } rows[] = {
      {"a UTF-8 locale", {}, false},
      {"a locale that names no UTF-8", {}, true},
      {"ASCII asked for", {"/CHARSET:ASCII"}, false},
  };
  std::vector<std::string> reference;
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    DoorProcess door;
    std::vector<std::string> arguments = {"LOCAL"};
    arguments.insert(arguments.end(), row.options.begin(), row.options.end());
    door.Start({.program = KlinkumBinary(), .arguments = arguments, .localTerminal = true,
                .localCp437 = row.cp437Terminal});
    std::vector<std::string> screens;
    // Each screen once its prompt, the last of it, is there.
    auto step = [&](const std::string& shown, const std::string& keys) {
      ASSERT_TRUE(door.WaitForLocalText(shown)) << shown << "\n" << door.LocalScreen();
      screens.push_back(door.LocalScreen());
      door.TypeLocal(keys);
    };
    ASSERT_NO_FATAL_FAILURE(step("ENTER", "\r"));
    ASSERT_NO_FATAL_FAILURE(step("Quick Instructions For Klinkum?  Y/n ", "n"));
    ASSERT_NO_FATAL_FAILURE(step(kForcePrompt, "q\r"));
    ASSERT_TRUE(door.WaitForLocalText("Klinkum Top Ten Scores")) << door.LocalScreen();
    ASSERT_NO_FATAL_FAILURE(step("ENTER", "\r"));
    ASSERT_EQ(door.WaitForExit(), 0) << door.ErrorOutput();
    if (reference.empty()) {
      reference = screens;
      // The title's big letters and the play screen's lines to translate.
      ASSERT_NE((reference[0] + reference[2]).find_first_of("\xB0\xB1\xB2\xDB\xDC\xDF\xC4\xCD"),
                std::string::npos);
      continue;
    }
    ASSERT_EQ(screens.size(), reference.size());
    for (size_t i = 0; i < screens.size(); ++i) {
      SCOPED_TRACE(i);
      ExpectSameCells(reference[i], screens[i], !row.options.empty());
    }
  }
}

}  // namespace
