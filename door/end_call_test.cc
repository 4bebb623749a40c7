/*
 * Drives EndCall against the in-memory platform and judges it by what it leaves behind: bytes on
 * the line, screen rows, the drop file, the error log and the port's state. Each test sets up a
 * remote or local call, changes the caller record where its case needs it, and runs EndCall inside
 * Ends, since EndCall does not return. The expectations then follow EndCall's order: farewell,
 * minutes, write-back, pending error, port.
 */
#include "door/end_call.h"

#include <gtest/gtest.h>

#include "door/door_testing.h"
#include "door/kit_reset.h"
#include "dropfiles/caller_global.h"

namespace klinkum {

namespace {

class EndCallTest : public DoorTest {
 protected:
  // A missing log reads as "", so a search in it simply fails; tests for which absence itself
  // matters ask Exists instead.
  std::string ErrorLog() const { return Exists("PHAND.ERR") ? Contents("PHAND.ERR") : ""; }
};

TEST_F(EndCallTest, FarewellToThePlainCaller) {
  // 18 characters before the name, 70 in it and 9 after make the line of 97.
  const std::string longName(70, 'B');
  struct Row {
    const char* name;
    std::string farewell, bbs, sent;
  } rows[] = {
      // "Thank YOU FOR USING Klinkum" is 27 long: 53 / 2 gives 26.
      {"farewell", "Y", " Test BBS ",
       "\r\n" + std::string(26, ' ') + "Thank you for using Klinkum\r\n\r\n" + std::string(22, ' ') +
           "Please wait while Test BBS reloads. \r\n"},
      {"lower case y", "y", "Test BBS",
       "\r\n" + std::string(26, ' ') + "Thank you for using Klinkum\r\n\r\n" + std::string(22, ' ') +
           "Please wait while Test BBS reloads. \r\n"},
      // A line of 97 is measured as 78: one blank before it.
      {"long board name", "Y", longName,
       "\r\n" + std::string(26, ' ') + "Thank you for using Klinkum\r\n\r\n " + "Please wait while " +
           longName + " reloads. \r\n"},
      {"silent", "N", "Test BBS", ""},
      {"empty", "", "Test BBS", ""},
  };
  // The rows share one test body, so each begins from a reset kit: Line.Sent is compared whole and
  // must hold this row's bytes alone.
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    ResetKit();
    StartRemoteCall();
    TheCaller().BbsName = row.bbs;
    EXPECT_TRUE(Ends([&] { EndCall(row.farewell); }));
    EXPECT_EQ(Line.Sent, row.sent);
    EXPECT_FALSE(Line.Open);
  }
}

// Centring puts the 27-character line at column 26, after 25 blanks, where the plain caller gets
// 26 blanks. The 35-character line starts at column 22. The ^ and | colour marks take no width.
TEST_F(EndCallTest, FarewellToTheAnsiCallerIsCentred) {
  StartRemoteCall();
  TheCaller().AnsiOn = true;
  TheCaller().ColorOn = true;
  // From row 10 the first new line leads to row 11; the end of that line and another new line put
  // the second text on row 13.
  SetCursorRecord(10, CursorCol());
  EXPECT_TRUE(Ends([] { EndCall("Y"); }));
  EXPECT_NE(Line.Sent.find("\x1b[11;26f"), std::string::npos) << Line.Sent;
  EXPECT_NE(Line.Sent.find("\x1b[13;22f"), std::string::npos) << Line.Sent;
  EXPECT_EQ(ScreenRow(11), std::string(25, ' ') + "Thank you for using Klinkum");
  EXPECT_EQ(ScreenRow(13), std::string(21, ' ') + "Please wait while Test BBS reloads.");
}

TEST_F(EndCallTest, HandsTheDropFileBack) {
  StartRemoteCall();
  ReadSampleDoorSys();
  TheCaller().MinutesLeft = 17;
  TheCaller().TimeAdjust = 0;
  // The door starts in the present minute, so the recount in EndCall takes nothing off the 17.
  TheCaller().DoorStartMinute = static_cast<int16_t>(SecondsSinceMidnight() / 60);
  EXPECT_TRUE(Ends([] { EndCall("N"); }));
  const std::string written = Contents("DOOR.SYS");
  EXPECT_NE(written.find("\r\n17\r\n"), std::string::npos) << written;
  EXPECT_FALSE(Line.Open);
  EXPECT_EQ(System.Ends, 1);
}

TEST_F(EndCallTest, HandsBackTheMinutesLeftAtTheEnd) {
  // The status line last counted at 12:00; the call ends at 12:07:59.
  SetFakeDateTime(1995, 1, 2, 12, 0, 0);
  StartRemoteCall();
  ReadSampleDoorSys();
  TheCaller().MinutesLeft = 60;
  TheCaller().TimeAdjust = 0;
  TheCaller().MinutesLeftNow = 60;
  // Seven whole minutes pass and the 59 seconds over do not count: 60 - 7 = 53.
  AdvanceFakeClock((7 * 60 + 59) * 1000LL);
  EXPECT_TRUE(Ends([] { EndCall("N"); }));
  EXPECT_EQ(TheCaller().MinutesLeftNow, 53);
  const std::string written = Contents("DOOR.SYS");
  EXPECT_NE(written.find("\r\n53\r\n"), std::string::npos) << written;
}

TEST_F(EndCallTest, FailedWriteBackIsTheWritersReport) {
  StartRemoteCall();
  ReadSampleDoorSys();
  // The directory "gone" does not exist, so the write-back raises an error after the farewell has
  // already been sent.
  TheCaller().DropFilePath = At("gone/DOOR.SYS");
  EXPECT_TRUE(Ends([] { EndCall("Y", {.error = 53}); }));
  EXPECT_NE(Line.Sent.find("Thank you for using Klinkum"), std::string::npos);
  // The trap ends the program: no pending-error line follows.
  EXPECT_EQ(ErrorLog().find("Porthand: ERROR #"), 0u) << ErrorLog();
  // The trap writes " in Line " where LogPendingError writes " AT LINE ", so the wording tells
  // which of them logged.
  EXPECT_NE(ErrorLog().find(" in Line 9919 "), std::string::npos) << ErrorLog();
  EXPECT_EQ(ErrorLog().find(" AT LINE "), std::string::npos) << ErrorLog();
  EXPECT_FALSE(Line.Open);
  EXPECT_EQ(System.Ends, 1);
}

TEST_F(EndCallTest, NoDropFileReadShowsTheWriteBanner) {
  StartRemoteCall();
  TheCaller().DropFileType = DropFileKind::kNone;
  EXPECT_TRUE(Ends([] { EndCall("N"); }));
  EXPECT_EQ(ScreenRow(20), std::string(19, ' ') + "Error writing System File!!");
  EXPECT_EQ(Clock.WaitedMillis, 3955);  // 4 seconds of timer ticks
  EXPECT_FALSE(Line.Open);
  // With no pending error, the missing drop file is told on the screen and leaves no log line.
  EXPECT_FALSE(Exists("PHAND.ERR"));
}

TEST_F(EndCallTest, LocalTailReturnsToDosOnly) {
  StartLocalCall();
  ReadSampleDoorSys();
  TheCaller().LocalMode = true;
  // Marker bytes replace the file once it has been read, so that a write-back would show.
  PutBytes("DOOR.SYS", "stale");
  TheDoor().CommandTail = "DOOR.CFG LOCAL";
  SetCursorRecord(5, CursorCol());
  TheLocalScreen().Row = 5;
  EXPECT_TRUE(Ends([] { EndCall("Y"); }));
  EXPECT_EQ(ScreenText().find("Thank you"), std::string::npos);
  EXPECT_NE(ScreenText().find("|Returning you to DOS|"), std::string::npos) << ScreenText();
  EXPECT_EQ(Contents("DOOR.SYS"), "stale");
}

// Without LOCAL in the command tail a local caller takes the ordinary road, farewell and
// write-back included; LocalMode spares only the port.
TEST_F(EndCallTest, LocalLogonFromADropFileSaysGoodbyeAndHandsBack) {
  StartLocalCall();
  ReadSampleDoorSys();
  PutBytes("DOOR.SYS", "stale");
  TheDoor().CommandTail = "DOOR.CFG";
  EXPECT_TRUE(Ends([] { EndCall("Y"); }));
  EXPECT_NE(ScreenText().find("Thank you for using Klinkum"), std::string::npos);
  EXPECT_NE(Contents("DOOR.SYS"), "stale");
  EXPECT_EQ(Line.Closes, 0);
}

TEST_F(EndCallTest, PendingErrorIsLogged) {
  StartRemoteCall();
  SetFakeDateTime(1995, 1, 2, 12, 34, 56);
  EXPECT_TRUE(Ends([] { EndCall("N", {.error = 53, .location = 30}); }));
  // NumberField brings its own blank on either side of the digits, hence the double blanks around
  // 53 and 30.
  EXPECT_EQ(ErrorLog(), "Porthand: ERROR #  53  AT LINE  30  ON 01-02-1995 AT 12:34:56\r\n");
  EXPECT_FALSE(Line.Open);
}

TEST_F(EndCallTest, NoPendingErrorLeavesTheLogAlone) {
  StartRemoteCall();
  EXPECT_TRUE(Ends([] { EndCall("Y"); }));
  EXPECT_FALSE(Exists("PHAND.ERR"));
}

}  // namespace

}  // namespace klinkum
