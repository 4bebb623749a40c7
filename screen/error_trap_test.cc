/*
 * Drives the last-resort error path to its end and checks what it leaves: the line in PHAND.ERR,
 * the local error screen, and nothing sent to the caller. ReportError does not return, so the
 * tests catch ProgramEnded and look at the results afterwards. Tests that report an error set up a
 * ScopedWorkDir first, because the log is appended to in the working directory.
 */
#include "dropfiles/caller_global.h"
#include "screen/error_trap.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "platform/console.h"
#include "platform/files.h"
#include "platform/local_screen.h"
#include "screen/screen_test_support.h"

namespace klinkum {

namespace {

uint8_t AttributeAt(int16_t row, int16_t col) { return ConsoleCell(row, col) >> 8; }

// Zero, negative and unlisted numbers share one fallback text.
TEST(ErrorText, TableAndUndefined) {
  struct Row {
    int16_t error;
    std::string text;
  } rows[] = {
      {53, "File not found"}, {61, "Disk Full"}, {62, "Input Past End"},
      {76, "Path not found"}, {5, "Illegal Function Call"}, {99, "Undefined error"},
      {0, "Undefined error"}, {-53, "Undefined error"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.error);
    EXPECT_EQ(ErrorText(row.error), row.text);
  }
  // These numbers only need some text of their own; the wording is left open.
  for (int16_t own : {1, 2, 3, 4, 10, 13, 26, 29, 30, 50}) {
    EXPECT_NE(ErrorText(own), "Undefined error") << own;
  }
}

// A number is written with a blank after it and a blank or minus sign before it, so 53 gives "#
// 53  in" while -1 gives "Line-1  ON".
TEST(ReportError, AppendsTheLogLineAndEnds) {
  struct Row {
    int16_t error, location;
    std::string line;
  } rows[] = {
      {53, 30, "Porthand: ERROR #  53  in Line 30  ON 01-02-1995 AT 12:34:56\r\n"},
      {99, 12, "Porthand: ERROR #  99  in Line 12  ON 01-02-1995 AT 12:34:56\r\n"},
      {61, 0, "Porthand: ERROR #  61  in Line 0  ON 01-02-1995 AT 12:34:56\r\n"},
      {-5, -1, "Porthand: ERROR # -5  in Line-1  ON 01-02-1995 AT 12:34:56\r\n"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.line);
    StartScreenTest();
    // Made anew for each case: the line is appended, and the whole file is compared with a single
    // line.
    ScopedWorkDir dir;
    // The exact comparison below also shows that neither the password nor the name gets into the
    // file.
    TheCaller().Password = "SECRET";
    TheCaller().UserName = "John Smith";
    SetFakeDateTime(1995, 1, 2, 12, 34, 56);
    EXPECT_THROW(ReportError(row.error, row.location), ProgramEnded);
    EXPECT_EQ(ReadWholeFile("PHAND.ERR"), row.line);
    EXPECT_EQ(System.Ends, 1);
    EXPECT_TRUE(Line.Sent.empty()) << "nothing goes to the caller";
  }
}

TEST(ReportError, ShowsTheErrorScreen) {
  StartScreenTest();
  ScopedWorkDir dir;
  // A mark outside the banner's area, so that a blank row 3 proves the screen was cleared.
  ConsolePutCell(3, 3, 'x', 0x07);
  EXPECT_THROW(ReportError(99, 1), ProgramEnded);
  EXPECT_EQ(Keyboard.Beeps, 1);
  EXPECT_EQ(LocalScreenRowText(3), std::string(80, ' '));
  EXPECT_EQ(LocalScreenRowText(20).substr(19, 32), "Undefined error  Aborting.......");
  EXPECT_EQ(AttributeAt(20, 20), 0x8C);  // blinking light red
  // The message fills columns 20 to 34; "Aborting" and its leading blanks start at 35, after the
  // colour has been set back to 15 on black.
  EXPECT_EQ(AttributeAt(20, 35), 0x0F);
  EXPECT_EQ(ConsoleCursorRow(), 21);
  EXPECT_EQ(ConsoleCursorCol(), 1);
  // "ERROR!" of "#" in rows 8..15, columns 20..67, and nowhere else.
  int fills = 0;
  for (int16_t row = 1; row <= 25; ++row) {
    for (int16_t col = 1; col <= 80; ++col) {
      if ((ConsoleCell(row, col) & 0xFF) != '#') continue;
      ++fills;
      EXPECT_TRUE(row >= 8 && row <= 15 && col >= 20 && col <= 67) << row << "," << col;
      // Foreground 31 is bright white 15 plus blink, and the background is 4: 0x80 + 0x40 + 0x0F =
      // 0xCF.
      EXPECT_EQ(AttributeAt(row, col), 0xCF);
    }
  }
  // Keeps the loop above from passing with few or no letters drawn.
  EXPECT_GT(fills, 6 * 8);
  // The pause asked for is two seconds; 100 milliseconds are allowed for rounding.
  EXPECT_GE(Clock.WaitedMillis, 1900);
}

TEST(ReportError, TwoFailuresLeaveTwoLinesOldestFirst) {
  StartScreenTest();
  ScopedWorkDir dir;
  SetFakeDateTime(1995, 1, 2, 12, 34, 56);
  EXPECT_THROW(ReportError(53, 30), ProgramEnded);
  SetFakeDateTime(1995, 1, 3, 8, 0, 1);
  EXPECT_THROW(ReportError(61, 0), ProgramEnded);
  EXPECT_EQ(ReadWholeFile("PHAND.ERR"),
            "Porthand: ERROR #  53  in Line 30  ON 01-02-1995 AT 12:34:56\r\n"
            "Porthand: ERROR #  61  in Line 0  ON 01-03-1995 AT 08:00:01\r\n");
}

TEST(ReportError, AnUnwritableLogStillEndsTheProgram) {
  StartScreenTest();
  ScopedWorkDir dir;
  // A directory of that name makes the append fail, whichever user runs the test.
  std::filesystem::create_directory("PHAND.ERR");
  EXPECT_THROW(ReportError(53, 30), ProgramEnded);
  EXPECT_EQ(System.Ends, 1);
  EXPECT_EQ(Keyboard.Beeps, 1) << "the error screen is not started again";
  EXPECT_TRUE(Line.Sent.empty());
}

TEST(ShowErrorBanner, MessageUnderTheBigLetters) {
  StartScreenTest();
  // With beepFirst the beep comes before the clear, but it is still a single beep, and the banner
  // alone does not end the program.
  ShowErrorBanner("No Configuration file has been specified!", true);
  EXPECT_EQ(LocalScreenRowText(20).substr(19, 41), "No Configuration file has been specified!");
  EXPECT_NE(LocalScreenRowText(8).find('#'), std::string::npos);
  EXPECT_EQ(Keyboard.Beeps, 1);
  EXPECT_TRUE(Line.Sent.empty());
}

}  // namespace

}  // namespace klinkum
