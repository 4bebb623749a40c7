// The calls a door makes on its Call, each through a whole call on the
// in-memory platform as RunTestCall runs it: keys, choices, answers, files,
// boxes, the log, pauses, the door's settings and its failures.
#include "door/call.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <regex>
#include <stdexcept>
#include <string>
#include <vector>

#include "door/door_testing.h"
#include "door/testing/test_call.h"
#include "screen/color_codes.h"

namespace klinkum {

namespace {

// Puts small doors, written as lambdas, through complete calls and checks what they got back, what
// the caller was sent and which files were left. Run is the common path: it hands the door, its
// configuration and the scripted keys to RunTestCall, then keeps the sent text without its ANSI
// sequences in Text, where Shows searches. Each Run replaces Text, so Shows must be asked before
// the next one. Checks on colour or cursor moves read the result's raw `sent` instead, and tests
// of local output call RunTestCall directly.
class CallTest : public DoorTest {
 protected:
  void SetUp() override {
    DoorTest::SetUp();
    // Start-up reads both files, so they must be in place before a test's first Run. The
    // configuration's first line names the drop file.
    PutBytes("DOOR.SYS", Sample("door_sys_full.txt"));
    PutLines("DOOR.CFG", {"DOOR.SYS", "Test BBS", "Sam", "Sysop"});
  }

  // The probe door's identity; a test adds what it wants of the call.
  static DoorConfig Probe() { return {.name = "Probe", .version = " V 1.0", .fileStem = "Probe"}; }

  // The configuration is taken by value, so a test can go on using its own copy. Once `keys` is
  // used up, a door that waits for more runs into a time-out.
  TestCallResult Run(const std::function<void(Call&)>& door, const std::string& keys = "",
                     DoorConfig config = Probe()) {
    const TestCallResult result = RunTestCall(std::move(config), door, {.keys = keys});
    // Holds for a door that simply returns as well, since the call is ended for it.
    EXPECT_TRUE(result.ended);
    Text = WithoutAnsiSequences(result.sent);
    return result;
  }

  bool Shows(const std::string& text) const { return Text.find(text) != std::string::npos; }

  std::string Text;  // what the caller was sent, without its sequences
};

TEST_F(CallTest, GetKeyReturnsTheKeyOrNoneAfterTheTimeOut) {
  std::vector<std::optional<char>> keys;
  Run([&](Call& call) {
    // Three reads for two scripted keys: Enter comes back as an ordinary key, and the third read
    // finds nothing for 5 seconds and returns none.
    for (int i = 0; i < 3; ++i) keys.push_back(call.GetKey({.timeout = 5}));
  }, "a\r");
  EXPECT_EQ(keys, (std::vector<std::optional<char>>{'a', '\r', std::nullopt}));
  EXPECT_FALSE(Shows("a\r")) << "a key is shown nowhere";
}

TEST_F(CallTest, AskChoiceTakesOneOfItsKeysInEitherCase) {
  struct Row {
    // In "xq" the x is skipped and q comes back as Q, the spelling in "YNQ". "zz" holds no valid
    // key, so the choice times out.
    const char* keys;
    std::optional<char> chosen;
  } rows[] = {{"xq", 'Q'}, {"N", 'N'}, {"zz", std::nullopt}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.keys);
    // Starts as a value no row expects, so a call that never assigned it would show.
    std::optional<char> chosen = 'x';
    Run([&](Call& call) { chosen = call.AskChoice("Yes, no or quit? ", "YNQ", {.timeout = 10}); }, row.keys);
    EXPECT_EQ(chosen, row.chosen);
    // A choice is echoed with a line break; after a time-out just the prompt is looked for.
    EXPECT_TRUE(Shows("Yes, no or quit? " + (row.chosen ? std::string(1, *row.chosen) + "\r\n" : "")));
  }
}

TEST_F(CallTest, AnAnswerTellsATimeOutFromATypedMinusOne) {
  std::vector<Answer> answers;
  // The keys answer the first question alone. The second gets an empty text, and timedOut is what
  // tells it from an Enter on an empty line.
  Run([&](Call& call) {
    answers.push_back(call.Ask("Number? ", {.timeout = 10}));
    answers.push_back(call.Ask("Number? ", {.timeout = 10}));
  }, "-1\r");
  ASSERT_EQ(answers.size(), 2u);
  EXPECT_EQ(answers[0].text, "-1");
  EXPECT_FALSE(answers[0].timedOut);
  EXPECT_EQ(answers[1].text, "");
  EXPECT_TRUE(answers[1].timedOut);
}

TEST_F(CallTest, ShowFilePausesEachScreenfulAndTheCallerMayStop) {
  std::vector<std::string> lines;
  for (int i = 1; i <= 50; ++i) lines.push_back("line " + std::to_string(i) + ".");
  PutLines("NEWS.TXT", lines);
  struct Row {
    const char* keys;
    Shown shown;
    const char* last;
    const char* notShown;
  } rows[] = {
      {"\r\r", Shown::kWhole, "line 50.", nullptr},
      {"yn", Shown::kQuit, "line 44.", "line 45."},
      {"N", Shown::kQuit, "line 22.", "line 23."},
  };
  // An ANSI caller's next screenful starts where the prompt was, from its first column.
  const TestCallResult ansi = Run([](Call& call) {
    call.TurnColourOn();
    call.ShowFile("NEWS.TXT");
  }, "y");
  const size_t prompt = ansi.sent.find("More (Y/n)? ");
  ASSERT_NE(prompt, std::string::npos);
  const std::string between = ansi.sent.substr(prompt, ansi.sent.find("line 23.") - prompt);
  // Erases from the cursor to the end of the line, so no rest of the prompt stays beside the next
  // line of the file.
  EXPECT_NE(between.find("\x1b[0K"), std::string::npos);
  std::string column;  // of the last move before the line
  // Matches a cursor move, ESC [ row ; column f, and captures the column.
  const std::regex move("\x1b\\[[0-9]+;([0-9]+)f");
  // Every match overwrites the one before, which leaves the last move. With no move at all the
  // column stays empty and the check fails.
  for (auto it = std::sregex_iterator(between.begin(), between.end(), move); it != std::sregex_iterator(); ++it)
    column = (*it)[1];
  EXPECT_EQ(column, "1") << testing::PrintToString(between);
  for (const Row& row : rows) {
    SCOPED_TRACE(row.keys);
    // Starts as kMissing, which no row expects, so the value must come from ShowFile.
    Shown shown = Shown::kMissing;
    Run([&](Call& call) { shown = call.ShowFile("NEWS.TXT", {.rows = 22}); }, row.keys);
    EXPECT_EQ(shown, row.shown);
    EXPECT_TRUE(Shows(std::string(row.last) + "\r\n"));
    if (row.notShown != nullptr) {
      EXPECT_FALSE(Shows(row.notShown));
    }
    EXPECT_TRUE(Shows("More (Y/n)? "));
  }
  Shown missing = Shown::kWhole;
  Run([&](Call& call) { missing = call.ShowFile("NONE.TXT"); });
  EXPECT_EQ(missing, Shown::kMissing);
}

TEST_F(CallTest, ShowFileSendsAnAnsiFileAsItIsAndItsTextToAPlainCaller) {
  // The 0x1A ends the text in the DOS manner; the bytes behind it are there to prove that they are
  // not sent.
  PutBytes("ART.ANS", "\x1b[1;31mRed \xDB\x1b[0m\r\nend\r\n\x1aSAUCE00 author");
  const TestCallResult ansi = Run([](Call& call) {
    call.TurnColourOn();
    call.ShowFile("ART.ANS");
  });
  // Sequences, the 0xDB byte and line ends must arrive in one unbroken run, with nothing of the
  // kit's own between them.
  EXPECT_NE(ansi.sent.find("\x1b[1;31mRed \xDB\x1b[0m\r\nend\r\n"), std::string::npos);
  // Looks at the ANSI run, so it has to stand before the plain one replaces Text.
  EXPECT_FALSE(Shows("SAUCE")) << "nothing after the end-of-file mark";
  const TestCallResult plain = Run([](Call& call) {
    call.ShowFile("ART.ANS");
  });
  // The sample's caller has no ANSI.
  EXPECT_NE(plain.sent.find("Red \xDB\r\nend\r\n"), std::string::npos);
  EXPECT_EQ(plain.sent.find("\x1b[1;31m"), std::string::npos);
}

TEST_F(CallTest, DrawBoxPlacesEachRowUnderTheLast) {
  const TestCallResult ansi =
      Run([](Call& call) {
        call.TurnColourOn();
        // No width is given, so it comes from the longest line: "there" has 5 characters, and 4
        // more make 9 columns.
        call.DrawBox({"Hi", "there"}, {.row = 5, .column = 10, .fg = kYellow});
      });
  // Nine columns less the two corners leave seven bars.
  const std::string top = "\xC9" + std::string(7, '\xCD') + "\xBB";
  EXPECT_NE(ansi.sent.find("\x1b[5;10f\x1b[1;33;40m" + top), std::string::npos);
  // "Hi" is padded to the five columns of "there", which keeps the right edge straight. Each row
  // has its own cursor move and colour.
  EXPECT_NE(ansi.sent.find("\x1b[6;10f\x1b[1;33;40m\xBA Hi    \xBA"), std::string::npos);
  EXPECT_NE(ansi.sent.find("\x1b[7;10f\x1b[1;33;40m\xBA there \xBA"), std::string::npos);
  EXPECT_NE(ansi.sent.find("\x1b[8;10f\x1b[1;33;40m\xC8"), std::string::npos);

  // Without ANSI the box cannot be placed, so row and column go unused: a line break ends "Before"
  // and the box starts at the left edge.
  Run([](Call& call) {
    call.Print("Before");
    call.DrawBox({"Hi"}, {.row = 5, .column = 10});
  });
  EXPECT_TRUE(Shows("Before\r\n\xC9\xCD\xCD\xCD\xCD\xBB\r\n\xBA Hi \xBA\r\n\xC8")) << Text;
}

TEST_F(CallTest, ClearPlaceCursorLogAndPause) {
  int64_t waited = 0;
  const TestCallResult result = Run([&](Call& call) {
    call.TurnColourOn();
    call.Clear(kBlue);
    call.PlaceCursor(12, 30);
    call.Print("here");
    call.Log("the caller found the cellar");
    // Read just around Pause, so that waiting done elsewhere in the call is not counted.
    const int64_t before = Clock.WaitedMillis;
    call.Pause(1500);
    waited = Clock.WaitedMillis - before;
  });
  // The colour must precede the clear, because a terminal that fills the screen with the current
  // background would otherwise not turn blue.
  EXPECT_NE(result.sent.find("\x1b[1;37;44m\x1b[2J"), std::string::npos);
  EXPECT_NE(result.sent.find("\x1b[12;30f"), std::string::npos);
  EXPECT_GE(waited, 1500);
  EXPECT_NE(Contents("Probe.LOG").find("John Q Public: the caller found the cellar\r\n"), std::string::npos) << Contents("Probe.LOG");
}

TEST_F(CallTest, EndWithANamedOutcome) {
  struct Row {
    Ending ending;
    bool farewell;
  } rows[] = {{Ending::kFarewell, true}, {Ending::kSilent, false}};
  for (const Row& row : rows) {
    // End does not return to the lambda; RunTestCall still hands back the result.
    Run([&](Call& call) { call.End(row.ending); });
    EXPECT_EQ(Shows("Thank you for using Probe"), row.farewell);
  }
}

TEST_F(CallTest, TheDoorsSettingsForItsCall) {
  DoorConfig config = Probe();
  int hooks = 0;
  config.exitStatus = 3;
  // The counter is captured by reference, which holds because the hook runs within Run, while the
  // local still exists.
  config.beforeEnd = [&](Call& call) {
    ++hooks;
    call.Print("Saving your game.", {.newLine = true});
  };
  // An empty door is enough: its return ends the call, and that sets off the hook and the exit
  // status.
  const TestCallResult result = Run([](Call&) {}, "", config);
  EXPECT_EQ(result.exitStatus, 3);
  EXPECT_EQ(hooks, 1);
  ASSERT_TRUE(Shows("Saving your game."));
  EXPECT_LT(Text.find("Saving your game."), Text.find("Thank you for using Probe")) << "before the farewell";

  // Starting again from Probe() drops the hook and the exit status of the case before.
  config = Probe();
  config.idleLimit = 120;
  // No time-out and no keys, so the idle limit is what ends the wait: 120 seconds, told as 2.0
  // minutes.
  Run([](Call& call) { call.GetKey(); }, "", config);
  EXPECT_TRUE(Shows("Keyboard timeout after 2.0 minutes")) << Text;

  config = Probe();
  config.minimumMinutes = 50;  // the caller has 45
  // The time limit is checked at a wait, so the door has to ask for a key to be ended by it.
  Run([](Call& call) { call.GetKey(); }, "", config);
  EXPECT_TRUE(Shows("Sorry, but your time has expired!"));
}

TEST_F(CallTest, TheLocalFarewellIsTheDoors) {
  DoorConfig config = Probe();
  config.farewell = "Back to the board";
  // A local game shows its farewell on the local screen, so this goes round Run and reads
  // ScreenText instead of Text.
  RunTestCall(config, [](Call&) {}, {.commandLine = "LOCAL"});
  EXPECT_NE(ScreenText().find("Back to the board"), std::string::npos) << ScreenText();
}

TEST_F(CallTest, HelpNamesTheProgramAsStarted) {
  // The usage takes the name after the last slash or backslash, without .EXE. An empty program
  // falls back to the stem in lower case, Probe to probe.
  struct Row {
    const char* program;
    const char* usage;
  } rows[] = {{"/opt/doors/probe-door", "Usage: probe-door CONFIGFILE"},
              {"C:\\DOORS\\PROBE.EXE", "Usage: PROBE CONFIGFILE"},
              {"", "Usage: probe CONFIGFILE"}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.program);
    DoorConfig config = Probe();
    config.program = row.program;
    // Help goes to standard output, so capturing starts before the run and is collected after it.
    testing::internal::CaptureStdout();
    RunTestCall(config, [](Call&) {}, {.commandLine = "--help"});
    const std::string help = testing::internal::GetCapturedStdout();
    EXPECT_NE(help.find(row.usage), std::string::npos) << help;
  }
}

TEST_F(CallTest, AnythingTheDoorThrowsEndsThroughTheErrorTrapWithTheDropFileBack) {
  // The number tells what was thrown: 9 for an index out of range, 5 for other standard exceptions
  // such as stoi's and for a thrown int. RaiseFailure keeps its own, here 61.
  struct Row {
    const char* name;
    std::function<void()> fail;
    const char* logged;
  } rows[] = {
      {"a standard exception", [] { (void)std::stoi("abc"); }, "ERROR #  5  in Line 0 "},
      {"an index out of range", [] { (void)std::string("ab").at(5); }, "ERROR #  9  in Line 0 "},
      {"something else", [] { throw 42; }, "ERROR #  5  in Line 0 "},
      {"the kit's failure", [] { RaiseFailure(61); }, "ERROR #  61  in Line 0 "},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // Written anew for each row, since the end of the row before wrote to it.
    PutBytes("DOOR.SYS", Sample("door_sys_full.txt"));
    const auto old = std::filesystem::file_time_type::clock::now() - std::chrono::hours(1);
    // Set back an hour, so that a write-back shows as a later time even where file times are
    // coarse.
    std::filesystem::last_write_time(At("DOOR.SYS"), old);
    std::filesystem::remove(At("DOOR.ERR"));
    std::filesystem::remove(At("Probe.LOG"));
    DoorConfig config = Probe();
    config.errorFile = "DOOR.ERR";
    const TestCallResult result = Run([&](Call&) { row.fail(); }, "", config);
    EXPECT_NE(Contents("DOOR.ERR").find(row.logged), std::string::npos) << Contents("DOOR.ERR");
    // The configured error file replaces the default one; nothing may go to both.
    EXPECT_FALSE(Exists("PHAND.ERR"));
    EXPECT_GT(std::filesystem::last_write_time(At("DOOR.SYS")), old) << "handed back";
    EXPECT_NE(Contents("Probe.LOG").find("call ends: error"), std::string::npos);
    EXPECT_FALSE(Shows("Thank you for using")) << "no farewell after a failure";
  }
}

}  // namespace

}  // namespace klinkum
