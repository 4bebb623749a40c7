#include "door/sysop_keys.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "door/ask_input.h"
#include "door/door_globals.h"
#include "door/door_testing.h"
#include "dropfiles/caller_record.h"
#include "platform/console.h"
#include "platform/fake/fake_platform.h"
#include "platform/local_screen.h"
#include "platform/serial.h"
#include "screen/status_line.h"

namespace {

class SysopKeysTest : public DoorTest {
 protected:
  void SetUp() override {
    DoorTest::SetUp();
    SetFakeDateTime(1995, 1, 2, 12, 0, 0);
    Door.CrLf = "\r\n";
    Door.EscText = "\x1b";
    Door.SpaceText = " ";
    Door.BackspaceText = "\b";
    Door.DoorVersion = " V 2.0";
    Caller.DoorName = "Klinkum";
    Caller.UserName = "John Smith";
    Caller.BaudRate = "2400";
    Caller.NodeNumber = 1;
    Caller.DisplayOn = -1;
    Caller.AnsiOn = -1;
    Caller.ColorOn = -1;
    Caller.MinutesLeft = 60;
    Caller.LogonTime = "12:00";
    Caller.LogonMinute = 720;
    Caller.DoorStartMinute = 720;
    Caller.SysopNextFlag = " ";
    Caller.LocalMode = 1;
    UpdateStatusLine();
  }

  static void Press(int16_t code) {
    Door.KeyCode = code;
    SysopKeys();
  }

  static std::string Row(int16_t row) { return LocalScreenRowText(row); }
};

TEST_F(SysopKeysTest, ArrowsChangeTimeAndLevelAtOnce) {
  Caller.SecurityLevel = 10;
  for (int i = 0; i < 3; ++i) Press(0x4800);
  EXPECT_EQ(Caller.TimeAdjust, -15);
  EXPECT_EQ(Caller.MinutesLeftNow, 75);
  EXPECT_EQ(Row(25).substr(70, 3), " 75");
  Press(0x5000);
  EXPECT_EQ(Caller.TimeAdjust, -10);
  Press(0x4D00);
  Press(0x4D00);
  Press(0x4B00);
  EXPECT_EQ(Caller.SecurityLevel, 11);
  EXPECT_NE(Row(25).find("=11"), std::string::npos) << Row(25);
}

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
  int16_t* flags[] = {&Caller.PrinterOn, &Caller.PageBell, &Caller.CallerAlarm};
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(cases[i].name);
    Press(cases[i].key);
    EXPECT_EQ(*flags[i], -1);
    EXPECT_EQ(Door.HelpBarShown, 1);
    EXPECT_EQ(Row(25)[cases[i].column - 1], 'Y');
    Press(cases[i].key);
    EXPECT_EQ(*flags[i], 0);
    EXPECT_EQ(Door.HelpBarShown, 1);
    EXPECT_EQ(Row(25)[cases[i].column - 1], 'N');
  }
}

TEST_F(SysopKeysTest, HomeTwiceBringsTheStatusLineBack) {
  const std::string status = Row(25);
  Press(0x4700);
  EXPECT_EQ(Door.HelpBarShown, 1);
  EXPECT_NE(Row(25).find("F10=Chat"), std::string::npos);
  Press(0x4700);
  EXPECT_EQ(Door.HelpBarShown, 0);
  EXPECT_EQ(Row(25), status);
}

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
    Caller.DropFileType = c.type;
    Caller.SysopNextFlag = " ";
    Press(c.first);
    Press(c.second);
    EXPECT_EQ(Caller.SysopNextFlag, c.expected);
  }
  Caller.DropFileType = 1;
  Caller.SysopNextFlag = " ";
  Press(0x2D00);
  EXPECT_EQ(Row(24)[73], 'X');
}

TEST_F(SysopKeysTest, EscOutsideChatDoesNothing) {
  Door.InputAnswer = "abc";
  Press(27);
  EXPECT_EQ(Door.InputAnswer, "abc");
  Door.ChatActive = 1;
  Press(27);
  EXPECT_EQ(Door.InputAnswer, "\x1b");
}

TEST_F(SysopKeysTest, F9TurnsTheLocalDisplayOffAndOn) {
  ConsoleWrite("hello");
  Press(0x4300);
  EXPECT_EQ(Caller.DisplayOn, 0);
  EXPECT_EQ(Row(1), std::string(80, ' '));
  EXPECT_EQ(Row(25), std::string(80, ' '));
  Press(0x4300);
  EXPECT_EQ(Caller.DisplayOn, -1);
  EXPECT_NE(Row(25).find("HOME=Help"), std::string::npos);
}

TEST_F(SysopKeysTest, F8EndsTheCallWithTheFarewell) {
  Caller.LocalMode = 0;
  int16_t irq = 0;
  OpenPort(1, irq, 0, 0, 0, 3, 0);
  Caller.BbsName = "The Board";
  Door.CommandTail = "DOOR.CFG";
  Caller.DropFileType = 9;  // not written back
  EXPECT_THROW(Press(0x4200), ProgramEnded);
  EXPECT_FALSE(Line.Open);
  EXPECT_NE(Line.Sent.find("Thank you for using "), std::string::npos);
}

}  // namespace

namespace {

class RepaintScreenTest : public SysopKeysTest {
 protected:
  void SetUp() override {
    SysopKeysTest::SetUp();
    Caller.LocalMode = 0;
    int16_t status = 0;
    OpenPort(1, status, 0, 0, 0, 3, 0);
    Line.Sent.clear();
  }
  static int Count(const std::string& text, const std::string& what) {
    int n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
  }
};

TEST_F(RepaintScreenTest, OneColourGoesOutAsOneRunARow) {
  ScreenImage image{};
  image.fill(static_cast<uint16_t>(0x1E00 | 'A'));
  RepaintScreen(image);
  // Every PrintText places the caller's cursor first.
  EXPECT_EQ(Count(Line.Sent, "f"), 23);
  EXPECT_EQ(Count(Line.Sent, std::string(80, 'A')), 23);
  EXPECT_EQ(LocalScreenRowText(23), std::string(80, 'A'));
  EXPECT_EQ(ConsoleCell(12, 40), 0x1E00 | 'A');
}

TEST_F(RepaintScreenTest, MixedColoursComeBackCellForCell) {
  ScreenImage image{};
  for (int i = 0; i < 2000; ++i) {
    const uint16_t attribute = (i / 7) % 3 == 0 ? 0x0A : (i / 7) % 3 == 1 ? 0x4F : 0x8E;
    image[i] = static_cast<uint16_t>(attribute << 8 | ('a' + i % 26));
  }
  RepaintScreen(image);
  for (int16_t row = 1; row <= 23; ++row)
    for (int16_t col = 1; col <= 80; ++col)
      ASSERT_EQ(ConsoleCell(row, col), image[(row - 1) * 80 + col - 1]) << row << "," << col;
  EXPECT_EQ(Door.CursorRow, 23);
}

}  // namespace
