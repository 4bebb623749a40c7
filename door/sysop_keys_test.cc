/*
 * Checks the sysop's keys against a fake clock, keyboard, serial line and local screen. The
 * simpler tests hand a key code straight to SysopKeys and read the caller record and the screen
 * rows. The repaint tests give RepaintScreen a made-up image and compare the cells and the bytes
 * sent. The call tests go through AskInput instead: a queue of scripted steps, one for each wait,
 * lets chat and shell interrupt a half-typed answer. Both screens are then compared with snapshots
 * taken just before the key.
 */
#include "door/sysop_keys.h"

#include <gtest/gtest.h>

#include <deque>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "door/ask_input.h"
#include "door/door_globals.h"
#include "door/door_testing.h"
#include "dropfiles/caller_global.h"
#include "dropfiles/caller_record.h"
#include "platform/console.h"
#include "platform/fake/fake_platform.h"
#include "platform/local_screen.h"
#include "platform/serial.h"
#include "screen/display.h"
#include "screen/status_line.h"

namespace klinkum {

namespace {

// Overlapping hits count too, because the search resumes one character after the last hit. A run
// of exactly 80 A's therefore holds one 80-A match, while 81 would hold two.
int Count(const std::string& text, const std::string& what) {
  int n = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

class SysopKeysTest : public DoorTest {
 protected:
  void SetUp() override {
    DoorTest::SetUp();
    // Noon is minute 12 * 60 = 720, the same as LogonMinute and DoorStartMinute below, so no time
    // has been used and the 60 minutes are all left when a test begins.
    SetFakeDateTime(1995, 1, 2, 12, 0, 0);
    TheCaller().DoorVersion = " V 2.0";
    TheCaller().DoorName = "Klinkum";
    TheCaller().UserName = "John Smith";
    TheCaller().BaudRate = "2400";
    TheCaller().NodeNumber = 1;
    TheCaller().DisplayOn = true;
    TheCaller().AnsiOn = true;
    TheCaller().ColorOn = true;
    TheCaller().MinutesLeft = 60;
    TheCaller().LogonTime = "12:00";
    TheCaller().LogonMinute = 720;
    TheCaller().DoorStartMinute = 720;
    TheCaller().SysopNextFlag = " ";
    TheCaller().LocalMode = true;
    // Comes after the fields are set, so that rows 24 and 25 show them before the first key.
    UpdateStatusLine();
  }

  // Bypasses AskInput, so the key has taken full effect on return. The result is true only for Esc
  // while ChatActive is set.
  static bool Press(int16_t code) {
    return SysopKeys(code);
  }

  static std::string Row(int16_t row) { return LocalScreenRowText(row); }
};

TEST_F(SysopKeysTest, ArrowsChangeTimeAndLevelAtOnce) {
  TheCaller().SecurityLevel = 10;
  // Each Up takes 5 from TimeAdjust, which counts against the caller's minutes: 3 * -5 = -15, so
  // 60 becomes 75 minutes left. One Down then brings it to -10.
  for (int i = 0; i < 3; ++i) Press(0x4800);
  EXPECT_EQ(TheCaller().TimeAdjust, -15);
  EXPECT_EQ(TheCaller().MinutesLeftNow, 75);
  // Offset 70 is column 71; the number is right-aligned in three columns, hence the leading space.
  EXPECT_EQ(Row(25).substr(70, 3), " 75");
  Press(0x5000);
  EXPECT_EQ(TheCaller().TimeAdjust, -10);
  Press(0x4D00);
  Press(0x4D00);
  Press(0x4B00);
  EXPECT_EQ(TheCaller().SecurityLevel, 11);
  EXPECT_NE(Row(25).find("=11"), std::string::npos) << Row(25);
}

// Each key is pressed twice because the second press must change the mark and still leave the bar
// up. A plain ToggleHelpBar would close it; ShowHelpBar forgets the bar first, so the toggle draws
// it again.
TEST_F(SysopKeysTest, ToggleKeysShowTheHelpBarWithTheirMarks) {
  struct Case {
    const char* name;
    int16_t key;
    int column;
  };
  // Column of the mark inside its brackets on row 25.
  const Case cases[] = {
      {"F3 printer", 0x3D00, 12},
      {"F4 page bell", 0x3E00, 24},
      {"F7 caller alarm", 0x4100, 47},
  };
  // Same order as the cases above, since one index serves both arrays.
  bool* flags[] = {&TheCaller().PrinterOn, &TheCaller().PageBell, &TheCaller().CallerAlarm};
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(cases[i].name);
    Press(cases[i].key);
    EXPECT_TRUE(*flags[i]);
    EXPECT_TRUE(HelpBarShown());
    EXPECT_EQ(Row(25)[cases[i].column - 1], 'Y');
    Press(cases[i].key);
    EXPECT_FALSE(*flags[i]);
    EXPECT_TRUE(HelpBarShown());
    EXPECT_EQ(Row(25)[cases[i].column - 1], 'N');
  }
}

TEST_F(SysopKeysTest, HomeTwiceBringsTheStatusLineBack) {
  const std::string status = Row(25);
  Press(0x4700);
  EXPECT_TRUE(HelpBarShown());
  EXPECT_NE(Row(25).find("F10=Chat"), std::string::npos);
  Press(0x4700);
  EXPECT_FALSE(HelpBarShown());
  EXPECT_EQ(Row(25), status);
}

// The same key twice returns the flag to a single space, while the other key replaces the mark
// without clearing it first. Drop file types other than the two that ToggleNextFlag accepts leave
// the flag alone.
TEST_F(SysopKeysTest, NextCallerFlagOnlyForPcboard) {
  struct Case {
    const char* name;
    int16_t type;
    int16_t first, second;
    const char* expected;
  };
  const Case cases[] = {
      {"Alt-X twice", 1, 0x2D00, 0x2D00, " "},
      {"Alt-X then Alt-N", 2, 0x2D00, 0x3100, "N"},
      {"Alt-N twice", 1, 0x3100, 0x3100, " "},
      {"DOOR.SYS ignores both", 3, 0x2D00, 0x3100, " "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TheCaller().DropFileType = static_cast<DropFileKind>(c.type);
    TheCaller().SysopNextFlag = " ";
    Press(c.first);
    Press(c.second);
    EXPECT_EQ(TheCaller().SysopNextFlag, c.expected);
  }
  TheCaller().DropFileType = DropFileKind::kPcboardSys;
  TheCaller().SysopNextFlag = " ";
  Press(0x2D00);
  // Index 73 is column 74 of the upper status row. The mark appears at once only because DisplayOn
  // is set; with the display off the flag would change without a redraw.
  EXPECT_EQ(Row(24)[73], 'X');
}

TEST_F(SysopKeysTest, EscOutsideChatDoesNothing) {
  EXPECT_FALSE(Press(27));
  TheDoor().ChatActive = true;
  EXPECT_TRUE(Press(27));
}

// Switching off widens the window to 25 rows before clearing, so the status rows go blank along
// with the text. Switching on narrows it to 23 again and redraws the status line.
TEST_F(SysopKeysTest, F9TurnsTheLocalDisplayOffAndOn) {
  ConsoleWrite("hello");
  Press(0x4300);
  EXPECT_FALSE(TheCaller().DisplayOn);
  EXPECT_EQ(Row(1), std::string(80, ' '));
  EXPECT_EQ(Row(25), std::string(80, ' '));
  Press(0x4300);
  EXPECT_TRUE(TheCaller().DisplayOn);
  EXPECT_NE(Row(25).find("HOME=Help"), std::string::npos);
}

TEST_F(SysopKeysTest, F8EndsTheCallWithTheFarewell) {
  TheCaller().LocalMode = false;
  OpenPort(1);
  TheCaller().BbsName = "The Board";
  TheDoor().CommandTail = "DOOR.CFG";
  TheCaller().DropFileType = DropFileKind::kGtUser;  // not written back
  // EndCall leaves through the ProgramEnded exception, so Press never returns here and the checks
  // below look at what was sent before the throw.
  EXPECT_THROW(Press(0x4200), ProgramEnded);
  EXPECT_FALSE(Line.Open);
  EXPECT_NE(Line.Sent.find("Thank you for using "), std::string::npos);
}

// A local call the drop file describes: whoever presses these keys is the
// caller, so none of them may change the record or the call.
TEST_F(SysopKeysTest, KeysOfTheSysopDoNothingWhereTheKeyboardIsTheCallers) {
  struct Case {
    const char* name;
    int16_t key;
  } cases[] = {
      {"Up", 0x4800},  {"Down", 0x5000}, {"Left", 0x4B00}, {"Right", 0x4D00},  {"F5 shell", 0x3F00},
      {"F8 drop", 0x4200}, {"F10 chat", 0x4400}, {"Alt-X", 0x2D00}, {"Alt-N", 0x3100},
  };
  TheDoor().CallerAtKeyboard = true;
  // With /SHELL given, the F5 row shows that CallerAtKeyboard outweighs the option.
  TheDoor().ShellWanted = true;
  TheCaller().DropFileType = DropFileKind::kPcboardSys;  // where Alt-X and Alt-N count
  TheCaller().SecurityLevel = 50;
  UpdateStatusLine();
  // Taken once for the whole loop, so anything a key draws, the status line included, fails the
  // comparison for that key.
  const std::string screen = ScreenText();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_FALSE(Ends([&] { Press(c.key); }));
    EXPECT_EQ(TheCaller().TimeAdjust, 0);
    EXPECT_EQ(TheCaller().SecurityLevel, 50);
    EXPECT_EQ(TheCaller().SysopNextFlag, " ");
    EXPECT_EQ(System.ShellRuns, 0);
    EXPECT_FALSE(TheDoor().ChatActive);
    EXPECT_EQ(ScreenText(), screen);
  }
  // The caller's own toggles and views stay.
  Press(0x3D00);
  EXPECT_TRUE(TheCaller().PrinterOn);
  EXPECT_TRUE(HelpBarShown());
  // F3 left the help bar up, so this Home closes it.
  Press(0x4700);
  EXPECT_FALSE(HelpBarShown());
}

TEST_F(SysopKeysTest, ShellOnlyInALocalGameOrWithTheShellOption) {
  struct Case {
    const char* name;
    bool localGame, shellWanted, callerAtKeyboard;
    int runs;
  } cases[] = {
      {"LOCAL", true, false, false, 1},
      {"a call", false, false, false, 0},
      {"a call with /SHELL", false, true, false, 1},
      {"a local call from a drop file, /SHELL", false, true, true, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    System.ShellRuns = 0;
    // Rows that open no shell leave their Enter unread; the reset keeps it from reaching the next
    // row.
    ResetFakeKeyboard();
    Keyboard.Keys = {"\r"};  // the pause after the shell
    TheDoor().LocalGame = c.localGame;
    TheDoor().ShellWanted = c.shellWanted;
    TheDoor().CallerAtKeyboard = c.callerAtKeyboard;
    const std::string screen = ScreenText();
    Press(0x3F00);
    EXPECT_EQ(System.ShellRuns, c.runs);
    if (c.runs == 0) {
      EXPECT_EQ(ScreenText(), screen);
    }
  }
}

class RepaintScreenTest : public SysopKeysTest {
 protected:
  void SetUp() override {
    SysopKeysTest::SetUp();
    TheCaller().LocalMode = false;
    OpenPort(1);
    // Drops whatever was sent during the setup, so the counts cover the repaint alone.
    Line.Sent.clear();
  }
};

TEST_F(RepaintScreenTest, OneColourGoesOutAsOneRunARow) {
  ScreenImage image{};
  image.fill(static_cast<uint16_t>(0x1E00 | 'A'));
  // All cells share the attribute 0x1E, so the run is never broken inside a row and goes out only
  // at every 80th cell: 23 rows, 23 PrintText calls. The text holds no f of its own, so each f
  // counted closes a cursor-position sequence.
  RepaintScreen(image);
  // Every PrintText places the caller's cursor first.
  EXPECT_EQ(Count(Line.Sent, "f"), 23);
  EXPECT_EQ(Count(Line.Sent, std::string(80, 'A')), 23);
  EXPECT_EQ(LocalScreenRowText(23), std::string(80, 'A'));
  EXPECT_EQ(ConsoleCell(12, 40), 0x1E00 | 'A');
}

TEST_F(RepaintScreenTest, MixedColoursComeBackCellForCell) {
  ScreenImage image{};
  // The attribute changes every 7 cells: 0 to 6 are 0x0A, 7 to 13 are 0x4F, 14 to 20 are 0x8E,
  // which blinks. As 80 is not a multiple of 7, the changes fall in different columns from row to
  // row and some runs cross a row's end. All 2000 cells are filled, but only the first 23 * 80 =
  // 1840 are drawn.
  for (int i = 0; i < 2000; ++i) {
    const uint16_t attribute = (i / 7) % 3 == 0 ? 0x0A : (i / 7) % 3 == 1 ? 0x4F : 0x8E;
    image[i] = static_cast<uint16_t>(attribute << 8 | ('a' + i % 26));
  }
  RepaintScreen(image);
  for (int16_t row = 1; row <= 23; ++row)
    for (int16_t col = 1; col <= 80; ++col)
      ASSERT_EQ(ConsoleCell(row, col), image[(row - 1) * 80 + col - 1]) << row << "," << col;
  // The last row is printed without a new line; one there would move the cursor off row 23 or
  // scroll the picture.
  EXPECT_EQ(CursorRow(), 23);
}

// A remote colour caller with something on both screens and a prompt
// half answered; each time the door waits for input the script's next
// step runs (a key, a line from the caller, a jump of the clock).
class SysopCallTest : public DoorTest {
 protected:
  void StartCall(int hour, int minute, int second) {
    SetFakeDateTime(1995, 1, 2, hour, minute, second);
    StartRemoteCall();
    TheDoor().ShellWanted = true;  // /SHELL
    TheCaller().AnsiOn = true;
    TheCaller().ColorOn = true;
    TheCaller().UserName = "JOHN DOE";
    TheCaller().SysopNextFlag = " ";
    TheCaller().DoorVersion = " V 2.0";
    ClearScreen();
    PrintText("Klinkum scores", {.fg = kYellow, .bg = kBlue, .row = 2, .column = 5, .newLine = true});
    // No new line follows, so the cursor waits in column 12 after the 11 characters. Chat and
    // shell have to put it back just behind whatever has been typed there.
    PrintText("Your name? ", {.fg = kLightCyan, .row = 5, .column = 1});
  }

  // Runs `steps` in order, one each time the door waits.
  void Script(std::vector<std::function<void()>> steps) {
    // The queue is shared because the callback outlives this function and std::function needs
    // something it can copy.
    auto queue = std::make_shared<std::deque<std::function<void()>>>(steps.begin(), steps.end());
    Clock.OnWait = [queue] {
      if (queue->empty()) return;
      // The step leaves the queue before it runs, so a wait inside the step would get the next one
      // and not the same step again.
      auto step = std::move(queue->front());
      queue->pop_front();
      step();
    };
  }

  static std::function<void()> CallerTypes(const std::string& bytes) {
    return [bytes] {
      for (char c : bytes) Line.Incoming.push_back(static_cast<uint8_t>(c));
    };
  }
  static std::function<void()> SysopTypes(const std::string& keys) {
    return [keys] {
      for (char c : keys) Keyboard.Keys.push_back(std::string(1, c));
    };
  }
  static std::function<void()> SysopPresses(char scan) {
    // A function key arrives as a zero character followed by its scan code, so 0x44 here is the
    // key code 0x4400. The string is built in two parts because a literal would end at the zero.
    return [scan] { Keyboard.Keys.push_back(std::string(1, '\0') + scan); };
  }
  static std::function<void()> Then(std::function<void()> first, std::function<void()> second) {
    return [first, second] {
      first();
      second();
    };
  }
  static std::function<void()> Later(int seconds, std::function<void()> step) {
    return [seconds, step] {
      // The clock jumps and the step runs within the same wait, so its input arrives at the later
      // time.
      AdvanceFakeClock(seconds * 1000LL);
      step();
    };
  }

  // A question without an answer time-out.
  static std::string AskName() { return AskInput("", {.echoFg = kLightGreen}); }

  // Rows 1..23 of the local screen, cell for cell.
  static std::vector<uint16_t> LocalCells() {
    std::vector<uint16_t> cells;
    for (int16_t row = 1; row <= 23; ++row)
      for (int16_t col = 1; col <= 80; ++col) cells.push_back(ConsoleCell(row, col));
    return cells;
  }

  // The caller's screen: everything sent so far, replayed on a blank
  // 80 x 25 terminal (the local screen's interpreter, borrowed for it).
  static std::vector<std::string> CallerRows() {
    // A copy, not a reference: the replay below overwrites the real local screen, and this puts it
    // back afterwards. The beep count is kept as well, since replayed bytes may ring the bell.
    const LocalScreenState local = TheLocalScreen();
    const int beeps = Keyboard.Beeps;
    ResetLocalScreen();
    ConsoleSetWindow(1, 25);
    ConsoleWrite(Line.Sent);
    std::vector<std::string> rows;
    for (int16_t row = 1; row <= 23; ++row) {
      std::string text = LocalScreenRowText(row);
      // For a blank row the search gives npos, and npos + 1 is 0, so the whole row is erased to an
      // empty string.
      text.erase(text.find_last_not_of(' ') + 1);
      rows.push_back(text);
    }
    TheLocalScreen() = local;
    Keyboard.Beeps = beeps;
    return rows;
  }

};

TEST_F(SysopCallTest, ChatBothSidesTypeUntilTheSysopsEsc) {
  // 23:58 to 00:03: the chat crosses midnight.
  StartCall(23, 58, 10);
  // 15 * 5 = 75 characters, so the word "wrapping" would run to column 83 and must move whole to
  // the next row on both screens.
  std::string words;
  for (int i = 0; i < 15; ++i) words += "chat ";
  std::vector<uint16_t> localBefore;
  std::vector<std::string> callerBefore, localDuring, callerDuring;
  std::string sentDuring;
  Script({
      CallerTypes("Jo"),
      Then([&] {
        localBefore = LocalCells();
        callerBefore = CallerRows();
      }, SysopPresses(0x44)),
      CallerTypes("Hello sysop\r"),
      SysopTypes("Hi therx\be\r"),
      SysopPresses(0x44),      // F10 again: no second chat
      CallerTypes("\x1b"),     // the caller's Esc does not end it
      Later(150, CallerTypes(words + "wrapping okk\b\r")),
      Later(150, Then([&] {
        localDuring.clear();
        for (int16_t row = 1; row <= 23; ++row) localDuring.push_back(ScreenRow(row));
        callerDuring = CallerRows();
        sentDuring = Line.Sent;
      }, SysopTypes("\x1b"))),
      CallerTypes("\r"),       // the pause after the chat
      CallerTypes("hn\r"),
  });
  // The whole script runs inside this one question. "Jo" is typed before the chat and "hn" after
  // it, so the answer is complete only if the chat leaves the half-typed text untouched.
  const std::string answer = AskName();

  EXPECT_EQ(answer, "John");
  EXPECT_FALSE(TheDoor().ChatActive);
  ASSERT_EQ(localDuring.size(), 23u);
  ASSERT_EQ(callerDuring.size(), 23u);
  EXPECT_EQ(Count(Line.Sent, "Sysop CHAT active at 23:58"), 1);
  EXPECT_EQ(sentDuring.find("CHAT ended"), std::string::npos);
  EXPECT_NE(Line.Sent.find("Sysop CHAT ended at 00:03"), std::string::npos);

  const std::vector<std::string> chat = {
      "Sysop CHAT active at 23:58", "", "Hello sysop", "Hi there", words, "wrapping ok", ""};
  for (size_t i = 0; i < chat.size(); ++i) {
    SCOPED_TRACE(i + 1);
    std::string trimmed = chat[i];
    trimmed.erase(trimmed.find_last_not_of(' ') + 1);
    EXPECT_EQ(localDuring[i], trimmed);
    EXPECT_EQ(callerDuring[i], trimmed);
  }

  // Five minutes of chat given back: the door's five minutes cost nothing.
  EXPECT_EQ(TheCaller().TimeAdjust, -5);
  EXPECT_EQ(TheCaller().MinutesLeftNow, 60);
  EXPECT_EQ(LocalScreenRowText(25).substr(70, 3), " 60");

  // Both screens as before the chat, with the answer's end typed after it.
  std::vector<uint16_t> localAfter = LocalCells();
  std::vector<std::string> callerAfter = CallerRows();
  EXPECT_EQ(ScreenRow(5), "Your name? John");
  EXPECT_EQ(callerAfter[4], "Your name? John");
  EXPECT_EQ(callerBefore[4], "Your name? Jo");
  callerAfter[4] = callerBefore[4];
  EXPECT_EQ(callerAfter, callerBefore);
  // "Your name? Jo" fills 13 columns, so columns 14 and 15 hold the "hn" typed after the chat.
  // They are put back to their old cells so that the rest can be compared exactly.
  for (int col = 14; col <= 15; ++col) localAfter[4 * 80 + col - 1] = localBefore[4 * 80 + col - 1];
  EXPECT_EQ(localAfter, localBefore);
  EXPECT_EQ(ConsoleCell(2, 5), 0x1E00 | 'K');
}

// Chat turns the display on for its own duration and then restores the earlier setting. Afterwards
// all 25 rows must be blank again, while the caller still gets the two minutes back.
TEST_F(SysopCallTest, ChatShowsLocallyWithTheDisplayOff) {
  StartCall(12, 0, 10);
  Script({
      SysopPresses(0x43),  // F9: display off
      SysopPresses(0x44),
      Then([] { EXPECT_EQ(ScreenRow(1), "Sysop CHAT active at 12:00"); }, CallerTypes("hi\r")),
      Later(120, SysopTypes("\x1b")),
      CallerTypes("\r"),
      CallerTypes("Jo\r"),
  });
  const std::string answer = AskName();
  EXPECT_EQ(answer, "Jo");
  EXPECT_FALSE(TheCaller().DisplayOn);
  EXPECT_EQ(TheCaller().TimeAdjust, -2);
  EXPECT_EQ(ScreenText(), std::string(25, '|'));
}

TEST_F(SysopCallTest, ShellHandsBothScreensBack) {
  StartCall(12, 0, 10);
  std::vector<uint16_t> localBefore;
  std::vector<std::string> callerBefore;
  System.ShellAction = [] {
    EXPECT_EQ(ScreenText(), std::string(25, '|'));
    EXPECT_EQ(TheLocalScreen().WindowBottom, 25);
    EXPECT_NE(Line.Sent.find("Sysop has exited to DOS ..."), std::string::npos);
    // Ten minutes in the shell, longer than the keyboard time-out; the
    // caller types meanwhile: Enter for the pause, then the name's end.
    AdvanceFakeClock(600 * 1000LL);
    // The trailing parentheses run the step at once, inside the shell. The Enter answers the pause
    // after it, and "hn" stays waiting for the interrupted question.
    CallerTypes("\rhn")();
  };
  Script({
      CallerTypes("Jo"),
      Then([&] {
        localBefore = LocalCells();
        callerBefore = CallerRows();
      }, SysopPresses(0x3F)),
      CallerTypes("\r"),
  });
  const std::string answer = AskName();

  EXPECT_EQ(System.ShellRuns, 1);
  EXPECT_EQ(answer, "John");
  EXPECT_NE(Line.Sent.find("I'm back. Thanks for waiting!"), std::string::npos);
  // The shell's time counts against the caller's minutes.
  EXPECT_EQ(TheCaller().MinutesLeftNow, 50);
  EXPECT_EQ(TheLocalScreen().WindowBottom, 23);

  std::vector<uint16_t> localAfter = LocalCells();
  std::vector<std::string> callerAfter = CallerRows();
  EXPECT_EQ(callerAfter[4], "Your name? John");
  callerAfter[4] = callerBefore[4];
  EXPECT_EQ(callerAfter, callerBefore);
  for (int col = 14; col <= 15; ++col) localAfter[4 * 80 + col - 1] = localBefore[4 * 80 + col - 1];
  EXPECT_EQ(localAfter, localBefore);
}

// Both interruptions last 240 seconds, longer than the 180 allowed for the answer, yet the "4"
// typed before and the "2" typed after must still come back as "42".
TEST_F(SysopCallTest, ChatOrShellDoesNotUseUpTheAnswerTime) {
  struct Case {
    const char* name;
    char scan;
    std::function<void()> during;
  };
  // Four minutes each.
  const Case cases[] = {
      {"chat", 0x44, Later(240, SysopTypes("\x1b"))},
      {"shell", 0x3F, [] {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The resets come before StartCall, which sets the clock and caller anew, so no time
    // adjustment or unread key carries over from the chat row to the shell row.
    ResetDoorGlobals();
    ResetFakePlatform();
    StartCall(12, 0, 10);
    // The shell's four minutes pass in here, so its scripted middle step is empty; the chat's pass
    // in its own step, and this action is not reached.
    System.ShellAction = [] { AdvanceFakeClock(240 * 1000LL); };
    Script({CallerTypes("4"), SysopPresses(c.scan), c.during, CallerTypes("\r"),
            CallerTypes("2\r")});
    // The game's throw-force question: 180 seconds to answer.
    EXPECT_EQ(AskInput("", {.timeout = 180, .echoFg = kLightGreen}), "42");
  }
}

}  // namespace

}  // namespace klinkum
