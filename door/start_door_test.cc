/*
 * Drives StartDoor from a command tail through the configuration file and the drop file to the
 * open line, with fakes for the line, clock, keyboard and environment that the tests set
 * beforehand and read afterwards. A test puts its files in place with PutConfig and PutDoorSys,
 * then calls Start where the call should come on, or StartEnds where the program should stop on
 * the way. Results are read from the globals start-up fills, TheCaller() and TheDoor(), from the
 * fake Line, the screen and PHAND.ERR. Globals and fakes outlive one start, so tests that loop
 * over rows reset them before each row.
 */
#include "door/start_door.h"

#include <gtest/gtest.h>

#include "door/door_testing.h"
#include "door/kit_reset.h"
#include "door/sysop_keys.h"
#include "door/time_limits.h"
#include "dropfiles/caller_global.h"
#include "dropfiles/pcboard_samples.h"
#include "dropfiles/text_fields.h"
#include "platform/console.h"
#include "platform/local_screen.h"
#include "screen/status_line.h"

namespace klinkum {

namespace {

// The helpers agree on the name DOOR.CFG: PutConfig writes it, and the tails given to Start name
// it. A test that leaves PutConfig out therefore starts without a configuration file.
class StartDoorTest : public DoorTest {
 protected:
  void SetUp() override {
    DoorTest::SetUp();
    TheCaller().DoorName = "Klinkum";
    TheCaller().DoorVersion = " V 2.0";
  }

  void PutConfig(const std::string& dropFile, const std::vector<std::string>& more = {}) {
    std::vector<std::string> lines = {dropFile, "  The Test BBS ", " Sam ", " Sysop "};
    lines.insert(lines.end(), more.begin(), more.end());
    PutLines("DOOR.CFG", lines);
  }

  /// The sample DOOR.SYS with some of its lines replaced (1-based).
  void PutDoorSys(const std::string& name, const std::map<size_t, std::string>& changes = {}) {
    std::string text = Sample("door_sys_full.txt");
    std::vector<std::string> lines;
    // Splits at each CR LF, so the sample has to end with one. After a last line without it, find
    // would give npos, and npos + 2 wraps round to 1, which would start the split again near the
    // top.
    for (size_t start = 0; start < text.size();) {
      size_t end = text.find("\r\n", start);
      lines.push_back(text.substr(start, end - start));
      start = end + 2;
    }
    // The keys count from 1, as drop-file lines are usually numbered, so key 10 replaces lines[9].
    // They must lie between 1 and the number of lines in the sample.
    for (const auto& [number, line] : changes) lines[number - 1] = line;
    PutLines(name, lines);
  }

  static void Start(const std::string& tail) {
    // Start-up takes its own options out of this same string, so after the call CommandTail holds
    // what was left, not necessarily `tail`.
    TheDoor().CommandTail = tail;
    StartDoor();
  }

  /// Starts and expects the program to stop on the way.
  static bool StartEnds(const std::string& tail) {
    return Ends([&] { Start(tail); });
  }

  // A file that does not exist reads as "", so comparing with "" checks that the error trap logged
  // nothing.
  std::string ErrorLog() const { return Exists("PHAND.ERR") ? Contents("PHAND.ERR") : ""; }
};

TEST_F(StartDoorTest, OptionsOfTheCommandTail) {
  // With a "/" or "*" in the tail, the IRQ is %IRQ% from the environment or else the two
  // characters after the first "/". "/3 /FD" gives "3 " and so 3, "/12" gives 12. "DOOR.CFG %IRQ%"
  // has neither sign, so the variable is not looked at and the number stays 0.
  struct Row {
    const char* tail;
    const char* irqVariable;  // nullptr: unset
    int16_t irq, fossil;
  } rows[] = {
      {"DOOR.CFG", nullptr, 0, 0},
      {"DOOR.CFG /3 /FD", nullptr, 3, 1},
      // The IRQ option is read right after the first "/" only.
      {"DOOR.CFG /FD /3", nullptr, 0, 1},
      {"DOOR.CFG /5", nullptr, 5, 0},
      {"DOOR.CFG /12", nullptr, 12, 0},
      {"DOOR.CFG * %IRQ%", "7", 7, 0},
      {"DOOR.CFG /FD %IRQ%", "9", 9, 1},
      {"DOOR.CFG %IRQ%", "7", 0, 0},
      // Options are upper case.
      {"DOOR.CFG /fd", nullptr, 0, 0},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.tail);
    // ParseOptions sets FossilMode for /FD but does not clear it when /FD is absent, and leaves
    // IrqNumber alone for a tail without "/" or "*". Without the reset, "/5" would inherit the
    // fossil mode of the row before, and the last but one row its IRQ 9.
    ResetKit();
    PutConfig("DOOR.SYS");
    PutDoorSys("DOOR.SYS");
    if (row.irqVariable != nullptr) System.Environment["IRQ"] = row.irqVariable;
    Start(row.tail);
    EXPECT_EQ(TheDoor().ConfigFileName, "DOOR.CFG");
    EXPECT_EQ(TheDoor().IrqNumber, row.irq);
    EXPECT_EQ(TheDoor().FossilMode, row.fossil);
    // The sample's caller is on COM2.
    EXPECT_TRUE(Line.Open);
    EXPECT_EQ(Line.Port, 2);
    EXPECT_EQ(Line.Fossil, row.fossil);
    // FossilStatus is stored in the /FD branch of OpenCallerPort alone, so the other rows keep the
    // 0 of the reset.
    EXPECT_EQ(TheDoor().FossilStatus, row.fossil == 1 ? 0x1954 : 0);
    EXPECT_EQ(Line.Handler, &CarrierEventHandler);
    EXPECT_TRUE(Line.EventEnabled);
  }
}

TEST_F(StartDoorTest, RemoteCallFromDoorSys) {
  SetFakeDateTime(1995, 1, 2, 13, 45, 10);
  PutConfig("door.sys");
  PutDoorSys("DOOR.SYS");
  Start("DOOR.CFG");
  EXPECT_EQ(TheCaller().DropFilePath, "DOOR.SYS");
  EXPECT_EQ(TheCaller().DropFileType, DropFileKind::kDoorSys);
  EXPECT_EQ(TheCaller().BbsName, "The Test BBS");
  EXPECT_EQ(TheCaller().SysopName, "Sam Sysop");
  EXPECT_EQ(TheCaller().FirstName, "JOHN");
  EXPECT_FALSE(TheCaller().LocalMode);
  // The start minute is cut from the first five characters of the time, "13:45", which makes 825;
  // the seconds are dropped. The idle time below counts in seconds and keeps them: 49510.
  EXPECT_EQ(TheCaller().DoorStartMinute, 13 * 60 + 45);
  EXPECT_EQ(IdleStart(), 13 * 3600 + 45 * 60 + 10);
  EXPECT_EQ(TheCaller().MinutesLeftNow, 45);  // the status line's counters
  EXPECT_NE(ScreenRow(24).find("JOHN Q PUBLIC"), std::string::npos);
  EXPECT_EQ(Line.Sent, "");  // start-up shows the caller nothing
}

TEST_F(StartDoorTest, FirstNameAndConnectRate) {
  struct Row {
    const char* name;
    std::string userName, rate, firstName;
    int16_t localMode;
    int opens;
  } rows[] = {
      {"first word of the name", "JOHN Q PUBLIC", "38400", "JOHN", 0, 1},
      {"a name without a blank gives none", "JOHN", "38400", "", 0, 1},
      {"a local logon opens no port", "JOHN Q PUBLIC", "LOCAL", "JOHN", 1, 0},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    ResetKit();
    PutConfig("DOOR.SYS");
    PutDoorSys("DOOR.SYS", {{2, row.rate}, {10, row.userName}});
    Start("DOOR.CFG");
    EXPECT_EQ(TheCaller().FirstName, row.firstName);
    EXPECT_EQ(TheCaller().LocalMode, row.localMode);
    EXPECT_EQ(Line.Opens, row.opens);
    // The carrier watch is armed after the port is opened, in the same step, so a local logon has
    // neither.
    EXPECT_EQ(Line.EventEnabled, row.opens == 1);
  }
}

// The names are clean before anything shows or stores them: the first
// name derived at start-up as well.
TEST_F(StartDoorTest, NamesFromTheDropFileComeInWithoutControlBytes) {
  PutConfig("DOOR.SYS");
  // ESC, BEL, CR and DEL go, while the printable rest of each sequence stays: ESC "[2J" leaves
  // "[2J". The first name is cut from the already cleaned name at its first blank, which gives
  // "[2J]0;XJOHN".
  PutDoorSys("DOOR.SYS", {{10, "\x1B[2J\x1B]0;X\x07JOHN\r\x7F Q\x1B[5;31;47m PUBLIC"}});
  Start("DOOR.CFG");
  EXPECT_EQ(TheCaller().UserName, "[2J]0;XJOHN Q[5;31;47m PUBLIC");
  EXPECT_EQ(TheCaller().FirstName, "[2J]0;XJOHN");
}

TEST_F(StartDoorTest, LocalTailReadsNoFiles) {
  // "LOCAL" is looked for anywhere in the tail, so a folder of that name in the configuration path
  // starts a local game just as the option does.
  for (const char* tail : {"DOOR.CFG LOCAL", "C:\\LOCAL\\DOOR.CFG"}) {
    SCOPED_TRACE(tail);
    ResetKit();
    // The logon time "09:05", the logon minute 545 and the date "010295" expected below all come
    // from this clock, as no drop file supplies them.
    SetFakeDateTime(1995, 1, 2, 9, 5, 0);
    Start(tail);  // no DOOR.CFG exists
    EXPECT_EQ(TheCaller().UserName, "SysOp");
    EXPECT_EQ(TheCaller().FirstName, "SysOp");
    EXPECT_EQ(TheCaller().MinutesLeft, 999);
    EXPECT_EQ(TheCaller().TimesOn, 1);
    EXPECT_EQ(TheCaller().BbsName, "Local");
    EXPECT_EQ(TheCaller().NodeNumber, 1);
    EXPECT_EQ(TheCaller().LogonTime, "09:05");
    EXPECT_EQ(TheCaller().LogonMinute, 9 * 60 + 5);
    EXPECT_EQ(TheCaller().LastCallDate, "010295");
    EXPECT_EQ(TheCaller().BaudRate, "LOCAL");
    EXPECT_EQ(TheCaller().PortSpeed, "LOCAL");
    EXPECT_TRUE(TheCaller().AnsiOn);
    EXPECT_TRUE(TheCaller().ColorOn);
    EXPECT_TRUE(TheCaller().DisplayOn);
    EXPECT_TRUE(TheCaller().LocalMode);
    EXPECT_EQ(TheCaller().DropFileType, DropFileKind::kNone);
    EXPECT_EQ(Line.Opens, 0);
    EXPECT_FALSE(Line.EventEnabled);
    EXPECT_EQ(ErrorLog(), "");
  }
}

TEST_F(StartDoorTest, TokensOfTheDropFilePath) {
  // The path goes to upper case before the tokens are replaced. That is why a lower-case token is
  // found, and why "node" becomes "NODE" while the inserted "c:\pcb" keeps its case. An unset
  // variable leaves nothing in the token's place.
  struct Row {
    const char* name;
    std::string line1;
    std::map<std::string, std::string> environment;
    std::string path;
  } rows[] = {
      {"drive", "%PCBDRIVE%\\PCB\\PCBOARD.SYS", {{"PCBDRIVE", "C:"}}, "C:\\PCB\\PCBOARD.SYS"},
      {"unset variable", "%PCBDRIVE%\\PCB\\PCBOARD.SYS", {}, "\\PCB\\PCBOARD.SYS"},
      {"values stay as set", " %PCBDIR%\\node%PCBNODE%\\door.sys ", {{"PCBDIR", "c:\\pcb"}, {"PCBNODE", "3"}},
       "c:\\pcb\\NODE3\\DOOR.SYS"},
      {"lower-case token", "c:\\wc\\node%wcnodeid%\\door.sys", {{"WCNODEID", "4"}}, "C:\\WC\\NODE4\\DOOR.SYS"},
      {"every occurrence", "N%PCBNODE%%PCBNODE%\\DOOR.SYS", {{"PCBNODE", "1"}},
       "N11\\DOOR.SYS"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    ResetKit();
    System.Environment = row.environment;
    PutConfig(row.line1);
    // The result is not checked, since the path alone matters here. It enters the caller record
    // before the reader runs, and ReadDropFile copies the record back even when the read was
    // refused.
    StartEnds("DOOR.CFG");  // none of the drop files exists
    EXPECT_EQ(TheCaller().DropFilePath, row.path);
  }
}

TEST_F(StartDoorTest, ReaderIsChosenByTheEndOfTheDropFilePath) {
  // None of the files exists: each reader reports with its own location.
  struct Row {
    const char* path;
    int16_t type;
    const char* logged;  // nullptr: nothing logged
    const char* shown;   // on the local screen at the end, nullptr: not checked
  } rows[] = {
      {"C:\\PCB\\PCBOARD.SYS", 1, " in Line 50 ", nullptr},
      // The PCBOARD.SYS beside it is read first.
      {"USERS.SYS", 2, " in Line 80 ", nullptr},
      {"C:\\BBS\\DOOR.SYS", 3, " in Line 30 ", nullptr},
      {"C:\\BBS\\CALLINFO.BBS", 4, " in Line 20 ", nullptr},
      {"C:\\BBS\\DORINFO1.DEF", 6, " in Line 40 ", nullptr},
      {"BBS\\DORINFO\\X", 6, " in Line 40 ", nullptr},
      {"C:\\BBS\\SFDOORS.DAT", 7, " in Line 120 ", nullptr},
      {"C:\\BBS\\GTUSER.BBS", 9, " in Line 45 ", nullptr},
      {"C:\\BBS\\TRIBBS.SYS", 10, " in Line 73 ", nullptr},
      {"C:\\BBS\\DOOR32.SYS", 11, " in Line 130 ", nullptr},
      // "DORINFO" further back than the last 12 characters is no DORINFO file.
      {"DORINFO\\NODE1\\X.DEF", 0, nullptr, "Configuration error!"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.path);
    ResetKit();
    // A log left by the row before would be taken for this row's, and the last row expects none at
    // all.
    std::filesystem::remove(At("PHAND.ERR"));
    PutConfig(row.path);
    EXPECT_TRUE(StartEnds("DOOR.CFG"));
    EXPECT_EQ(TheCaller().DropFileType, static_cast<DropFileKind>(row.type));
    if (row.logged == nullptr) {
      EXPECT_EQ(ErrorLog(), "");
    } else {
      // rfind(text, 0) == 0 asks whether the log begins with the text. Error 53 is the missing
      // file; the location, logged as "Line", tells which reader raised it.
      EXPECT_EQ(ErrorLog().rfind("Porthand: ERROR #  53 ", 0), 0u) << ErrorLog();
      EXPECT_NE(ErrorLog().find(row.logged), std::string::npos) << ErrorLog();
    }
    if (row.shown != nullptr) {
      EXPECT_NE(ScreenText().find(row.shown), std::string::npos) << ScreenText();
    }
    EXPECT_EQ(Line.Opens, 0);
  }
}

TEST_F(StartDoorTest, ExpandedPathIsRead) {
  // The expanded path is "bbs\NODE2\DOOR.SYS", but the folder is made as "node2". The read must
  // accept backslashes and find the folder whatever its case, also where file names are
  // case-sensitive.
  std::filesystem::create_directories(Dir / "bbs" / "node2");
  PutDoorSys("bbs/node2/DOOR.SYS");
  System.Environment = {{"PCBDIR", "bbs"}, {"PCBNODE", "2"}};
  PutConfig("%PCBDIR%\\NODE%PCBNODE%\\DOOR.SYS");
  Start("DOOR.CFG");
  EXPECT_EQ(TheCaller().DropFileType, DropFileKind::kDoorSys);
  EXPECT_EQ(TheCaller().UserName, "JOHN Q PUBLIC");
}

TEST_F(StartDoorTest, UserInfoReadsTheDoorSysBesideItFirst) {
  std::filesystem::create_directories(Dir / "bbs");
  PutDoorSys("bbs/DOOR.SYS");
  PutBytes("bbs/USERINFO.DAT", Sample("user_info_full.txt"));
  PutConfig("bbs\\userinfo.dat");
  Start("DOOR.CFG");
  // Reading DOOR.SYS on the way leaves no trace in the path or the type: both name USERINFO.DAT
  // once the read has succeeded.
  EXPECT_EQ(TheCaller().DropFilePath, "BBS\\USERINFO.DAT");
  EXPECT_EQ(TheCaller().DropFileType, DropFileKind::kUserInfo);
  EXPECT_EQ(TheCaller().City, "M\x9A" "NCHEN");   // DOOR.SYS only
  EXPECT_EQ(TheCaller().UserName, "JOHN PUBLIC");  // USERINFO.DAT over DOOR.SYS
  EXPECT_EQ(Line.Port, 2);
}

TEST_F(StartDoorTest, UserInfoWithoutDoorSysIsTheReadersReport) {
  PutBytes("USERINFO.DAT", Sample("user_info_full.txt"));
  PutConfig("USERINFO.DAT");
  EXPECT_TRUE(StartEnds("DOOR.CFG"));
  EXPECT_NE(ErrorLog().find("ERROR #  53  in Line 30 "), std::string::npos) << ErrorLog();
  // The record of a refused read is kept, so the path shows the file that could not be read rather
  // than the one the configuration names.
  EXPECT_EQ(TheCaller().DropFilePath, "DOOR.SYS");
}

TEST_F(StartDoorTest, GtUserTakesPortAndNodeFromTheConfiguration) {
  struct Row {
    const char* name;
    std::vector<std::string> more;
    int16_t port, node;
  } rows[] = {
      {"four lines", {}, 1, 1},
      {"zero is one", {"0", "0"}, 1, 1},
      {"both given", {" 3 ", "7"}, 3, 7},
      {"port only", {"2"}, 2, 1},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    ResetKit();
    PutLines("GTUSER.BBS", {"A JOHN PUBLIC X 2400 ANSI 12-21-94 60 60 11:45"});
    PutConfig("GTUSER.BBS", row.more);
    Start("DOOR.CFG");
    EXPECT_EQ(TheCaller().DropFileType, DropFileKind::kGtUser);
    EXPECT_EQ(TheCaller().ComPort, row.port);
    EXPECT_EQ(TheCaller().NodeNumber, row.node);
    EXPECT_EQ(Line.Port, row.port);
  }
}

// The readers draw nothing: start-up shows what they refused, on the local
// screen only, before the error trap or the end.
TEST_F(StartDoorTest, AMissingDropFileIsShownThenError53AtItsReader) {
  struct Row {
    const char* file;
    const char* logged;
  } rows[] = {
      {"PCBOARD.SYS", "Porthand: ERROR #  53  in Line 50  ON "},
      {"DOOR.SYS", "Porthand: ERROR #  53  in Line 30  ON "},
      {"CALLINFO.BBS", "Porthand: ERROR #  53  in Line 20  ON "},
      {"DORINFO1.DEF", "Porthand: ERROR #  53  in Line 40  ON "},
      {"SFDOORS.DAT", "Porthand: ERROR #  53  in Line 120  ON "},
      {"GTUSER.BBS", "Porthand: ERROR #  53  in Line 45  ON "},
      {"TRIBBS.SYS", "Porthand: ERROR #  53  in Line 73  ON "},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.file);
    ResetKit();
    std::filesystem::remove(At("PHAND.ERR"));
    PutConfig(row.file);
    std::string shown;
    int16_t colour = 0;
    int64_t waited = -1;
    // The message has to be caught while start-up waits, because what follows may draw over it.
    // The first wait that finds text fills the variables; later ones return at once.
    Clock.OnWait = [&] {
      if (!shown.empty()) return;
      // The message is written from row 19, column 20. Columns count from 1 and string positions
      // from 0, hence 19; the text is 27 characters long.
      shown = LocalScreenRowText(19).substr(19, 27);
      // The high byte of a cell is its colour, and 12 is light red on black.
      colour = static_cast<int16_t>(ConsoleCell(19, 20) >> 8);
      waited = Clock.WaitedMillis;
    };
    EXPECT_TRUE(StartEnds("DOOR.CFG"));
    EXPECT_EQ(shown, "Error reading System File!!");
    EXPECT_EQ(colour, 12);
    // A wait runs in timer ticks of about 55 ms, 18 to the second, so 4 seconds come to about 3955
    // ms and not 4000.
    EXPECT_GE(waited, 3900);
    EXPECT_EQ(ErrorLog().rfind(row.logged, 0), 0u) << ErrorLog();
    EXPECT_TRUE(Line.Sent.empty());
    EXPECT_EQ(Line.Opens, 0);
  }
}

TEST_F(StartDoorTest, AShortPcboardSysBesideUsersSysIsShownAndEnds) {
  PutBytes("USERS.SYS", SampleUsersSys(1499, 258));
  // The first 100 bytes are too few for the reader, which answers with the outcome kNoPcboardSys.
  // That shows a message and ends the program without going through the error trap, so PHAND.ERR
  // stays away.
  PutBytes("PCBOARD.SYS", SamplePcboardSys().substr(0, 100));
  PutConfig(At("USERS.SYS"));
  std::string shown;
  int16_t colour = 0;
  Clock.OnWait = [&] {
    if (!shown.empty()) return;
    // This message is passed with row 0, which means no cursor move after the screen is cleared:
    // it starts at row 1, column 1.
    shown = LocalScreenRowText(1).substr(0, 25);
    colour = static_cast<int16_t>(ConsoleCell(1, 1) >> 8);
  };
  EXPECT_TRUE(StartEnds("DOOR.CFG"));
  EXPECT_EQ(shown, "Error reading PCBOARD.SYS");
  EXPECT_EQ(colour, 15);
  EXPECT_GE(Clock.WaitedMillis, 3900);
  EXPECT_EQ(ErrorLog(), "");
  EXPECT_TRUE(Line.Sent.empty());
}

TEST_F(StartDoorTest, ABlankPcboardRateEndsWithNothingShown) {
  std::string sys = SamplePcboardSys();
  // A blank rate gives the outcome kNoCall, which ends the program directly. No time waited and an
  // empty first row show that no message came up on the way.
  SetText(sys, 18, "     ");
  PutBytes("PCBOARD.SYS", sys);
  PutConfig(At("PCBOARD.SYS"));
  EXPECT_TRUE(StartEnds("DOOR.CFG"));
  EXPECT_EQ(Clock.WaitedMillis, 0);
  EXPECT_EQ(ScreenRow(1), "");
  EXPECT_EQ(ErrorLog(), "");
  EXPECT_TRUE(Line.Sent.empty());
}

TEST_F(StartDoorTest, DropFileOfNoKnownFormatStops) {
  PutConfig("C:\\BBS\\EXITINFO.BBS");
  EXPECT_TRUE(StartEnds("DOOR.CFG"));
  // The text starts with a line break, so row 1 stays blank and the message begins on row 2.
  EXPECT_EQ(ScreenRow(2), "Configuration error!  You must specify the path to one of the following:");
  EXPECT_EQ(ScreenRow(3), "USERS.SYS, PCBOARD.SYS, DOOR.SYS, CALLINFO.BBS, USERINFO.DAT,");
  EXPECT_EQ(ScreenRow(4), "DORINFOx.DEF, SFDOORS.DAT, GTUSER.BBS or TRIBBS.SYS");
  // The list above is the old door's; this one reads one file more.
  EXPECT_EQ(ScreenRow(5), "DOOR32.SYS is read as well.");
  EXPECT_EQ(Keyboard.Beeps, 1);
  // 3 seconds as 54 timer ticks of about 54.9 ms.
  EXPECT_EQ(Clock.WaitedMillis, 2966);
  EXPECT_EQ(Line.Opens, 0);
  EXPECT_EQ(ErrorLog(), "");
}

TEST_F(StartDoorTest, NoConfigurationFileNamed) {
  // In " /FD" the first blank is at position 0, so the configuration name is the empty text before
  // it. The option is not mistaken for a file name.
  for (const char* tail : {"", " /FD"}) {
    SCOPED_TRACE(tail);
    ResetDoorGlobals();
    ResetFakePlatform();
    EXPECT_TRUE(StartEnds(tail));
    // The text has 41 characters, so centring it in 80 columns leaves 19 blanks on its left.
    EXPECT_EQ(ScreenRow(20), std::string(19, ' ') + "No Configuration file has been specified!");
    EXPECT_NE(ScreenRow(8), "");  // the big ERROR!
    EXPECT_EQ(Clock.WaitedMillis, 2966);
    EXPECT_EQ(Line.Opens, 0);
    EXPECT_EQ(ErrorLog(), "");
  }
}

TEST_F(StartDoorTest, UnusableConfigurationFileIsARunTimeError) {
  struct Row {
    const char* name;
    std::vector<std::string> lines;  // empty: no file
    const char* logged;
  } rows[] = {
      {"missing", {}, "Porthand: ERROR #  53  in Line 10  ON "},
      {"three lines", {"DOOR.SYS", "BBS", "Sam"}, "Porthand: ERROR #  62  in Line 10  ON "},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    ResetFakePlatform();
    ResetDoorGlobals();
    std::filesystem::remove(At("PHAND.ERR"));
    // The first row needs the file to be absent, and the second writes its own three lines.
    std::filesystem::remove(At("DOOR.CFG"));
    if (!row.lines.empty()) PutLines("DOOR.CFG", row.lines);
    EXPECT_TRUE(StartEnds("DOOR.CFG"));
    EXPECT_EQ(ErrorLog().rfind(row.logged, 0), 0u) << ErrorLog();
    EXPECT_EQ(Line.Opens, 0);
  }
}

TEST_F(StartDoorTest, OldDosEndsTheCall) {
  // The version is checked before the configuration file is looked for, so this test needs no
  // files.
  System.DosMajor = 2;
  std::string shown;
  Clock.OnWait = [&] {
    if (shown.empty()) shown = ScreenRow(2);
  };
  EXPECT_TRUE(StartEnds("DOOR.CFG"));
  EXPECT_EQ(shown, "This program requires the use of DOS 3.x and above!!");
  // StopForOldDos beeps before and after its message; at least two leaves room for a beep while
  // the call ends.
  EXPECT_GE(Keyboard.Beeps, 2);
  EXPECT_EQ(Line.Opens, 0);
  EXPECT_EQ(Line.Sent, "");
}

TEST_F(StartDoorTest, FossilDriverNotAnswering) {
  PutConfig("DOOR.SYS");
  PutDoorSys("DOOR.SYS");
  // Anything but 0x1954 counts as a line that is not open.
  Line.FossilAnswer = 0;
  std::string shown;
  int64_t firstWait = 0;
  Clock.OnWait = [&] {
    if (!shown.empty()) return;
    shown = ScreenRow(10);
    firstWait = Clock.WaitedMillis;
    // Spoils the drop file during the wait, so that the check at the end can succeed only if
    // ending the call writes DOOR.SYS anew.
    PutBytes("DOOR.SYS", "stale");
  };
  EXPECT_TRUE(StartEnds("DOOR.CFG /FD"));
  EXPECT_EQ(shown, std::string(24, ' ') + "Fossil driver not initialized!");
  EXPECT_EQ(firstWait, 4943);  // 5 seconds of timer ticks
  // This stop ends the call with "Y", and the farewell is sent; the stops that end it with "N"
  // send the caller nothing.
  EXPECT_NE(Line.Sent.find("Thank you for using Klinkum"), std::string::npos);
  EXPECT_EQ(Contents("DOOR.SYS").rfind("COM2:\r\n", 0), 0u);  // handed back
}

// The line a BBS hands over: DOOR32.SYS's handle, /FD, or /TCP:host:port.
TEST_F(StartDoorTest, TheLineOfDoor32SysAndOfTheTcpOption) {
  // A handle from DOOR32.SYS is passed on when neither /FD nor /TCP: supplies the line, so those
  // rows expect -1. In "[::1]:23" the last colon splits off the port and the brackets are dropped,
  // which gives "::1:23".
  struct Row {
    const char* name;
    const char* tail;
    const char* dropFile;   // "DOOR32.SYS" with `commType`, or "DOOR.SYS"
    const char* commType;
    int inherited;          // the descriptor handed to the line, -1: none
    const char* tcp;        // where the door connected, "": nowhere
    int opens;
    int16_t fossil;
  } rows[] = {
      {"socket", "DOOR.CFG", "DOOR32.SYS", "2", 7, "", 1, 0},
      {"socket under /FD", "DOOR.CFG /FD", "DOOR32.SYS", "2", -1, "", 1, 1},
      {"serial device", "DOOR.CFG", "DOOR32.SYS", "1", 7, "", 1, 0},
      {"local", "DOOR.CFG", "DOOR32.SYS", "0", -1, "", 0, 0},
      {"local under /FD: the caller is on standard input and output", "DOOR.CFG /FD", "DOOR32.SYS", "0",
       -1, "", 1, 1},
      {"TCP with DOOR.SYS", "DOOR.CFG /TCP:127.0.0.1:5000", "DOOR.SYS", "", -1, "127.0.0.1:5000", 1, 0},
      {"TCP wins over /FD", "DOOR.CFG /FD /TCP:[::1]:23", "DOOR.SYS", "", -1, "::1:23", 1, 0},
      {"TCP: the handle means nothing", "DOOR.CFG /TCP:localhost:7000", "DOOR32.SYS", "2", -1,
       "localhost:7000", 1, 0},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    ResetCallerRecord();
    ResetDoorGlobals();
    ResetFakePlatform();
    // Descriptor 7 exists and is a socket; the 7 in the second line of the DOOR32.SYS below refers
    // to it.
    Line.Descriptors = {{7, true}};
    PutConfig(row.dropFile);
    PutDoorSys("DOOR.SYS");
    PutLines("DOOR32.SYS", {row.commType, "7", "38400", "Some BBS", "3", "Ann Lee", "", "20", "45", "1", "2"});
    Start(row.tail);
    EXPECT_EQ(Line.InheritedFd, row.inherited);
    EXPECT_EQ(Line.TcpTarget, row.tcp);
    EXPECT_EQ(Line.Opens, row.opens);
    // When no port was opened, Line.Fossil says nothing about the row.
    if (row.opens > 0) {
      EXPECT_EQ(Line.Fossil, row.fossil);
    }
    EXPECT_EQ(ErrorLog(), "");
  }
}

TEST_F(StartDoorTest, UnusableHandedLinesAreLoggedStartUpFailures) {
  // The two fail at different steps. The handle is checked while the drop file is taken in, so the
  // location is the DOOR32.SYS reader's; the TCP connection is tried later, when the line is
  // opened.
  struct Row {
    const char* name;
    const char* tail;
    const char* dropFile;
    const char* logged;
  } rows[] = {
      {"handle is no socket", "DOOR.CFG", "DOOR32.SYS", "Porthand: ERROR #  52  in Line 130  ON "},
      {"nothing listens on the TCP port", "DOOR.CFG /TCP:127.0.0.1:1", "DOOR.SYS",
       "Porthand: ERROR #  68  in Line 15  ON "},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    ResetCallerRecord();
    ResetDoorGlobals();
    ResetFakePlatform();
    std::filesystem::remove(At("PHAND.ERR"));
    // Both faults are set for both rows, and the row decides which one counts: without /TCP: no
    // connection is tried, and with DOOR.SYS no handle is taken.
    Line.Descriptors = {{7, false}};
    Line.TcpRefused = true;
    PutConfig(row.dropFile);
    PutDoorSys("DOOR.SYS");
    PutLines("DOOR32.SYS", {"2", "7", "38400", "Some BBS", "3", "Ann Lee", "", "20", "45", "1", "2"});
    EXPECT_TRUE(StartEnds(row.tail));
    EXPECT_EQ(ErrorLog().rfind(row.logged, 0), 0u) << ErrorLog();
    EXPECT_EQ(Line.Opens, 0);
    EXPECT_EQ(Line.Sent, "");
  }
}

TEST_F(StartDoorTest, FlagOptionsAreWholeWordsInAnyCase) {
  // A word is removed together with the blank before it, or the blank after it when it stands
  // first, so "/Raw DOOR.CFG" leaves "DOOR.CFG". "/SHELLS" stays because a flag is compared with
  // the whole word.
  struct Row {
    const char* tail;
    bool shell, raw;
    const char* left;  // the command tail once the options are out
  } rows[] = {
      {"DOOR.CFG", false, false, "DOOR.CFG"},
      {"DOOR.CFG /SHELL /RAW", true, true, "DOOR.CFG"},
      {"DOOR.CFG /shell", true, false, "DOOR.CFG"},
      {"/Raw DOOR.CFG", false, true, "DOOR.CFG"},
      {"DOOR.CFG /SHELLS /RAWER", false, false, "DOOR.CFG /SHELLS /RAWER"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.tail);
    ResetKit();
    PutConfig("DOOR.SYS");
    PutDoorSys("DOOR.SYS");
    Start(row.tail);
    EXPECT_EQ(TheDoor().ShellWanted, row.shell);
    EXPECT_EQ(TheDoor().RawSocket, row.raw);
    EXPECT_EQ(TheDoor().CommandTail, row.left);
    EXPECT_EQ(TheDoor().ConfigFileName, "DOOR.CFG");
  }
}

// Who sits at the door's keyboard, and whether the help bar offers F5's
// shell; DOOR32.SYS of comm type 0 is how one BBS describes every call on
// standard input and output.
TEST_F(StartDoorTest, TheKeyboardIsTheCallersInALocalCallFromADropFile) {
  // A local call from a drop file puts the caller at the keyboard, and then even /SHELL gives no
  // shell. A LOCAL game is the sysop's own and has it without the option; a remote call needs
  // /SHELL.
  struct Row {
    const char* name;
    const char* tail;
    const char* commType;
    bool localMode, callerAtKeyboard, shell;
  } rows[] = {
      {"comm type 0, no /FD", "DOOR.CFG", "0", true, true, false},
      {"comm type 0, no /FD, /SHELL", "DOOR.CFG /SHELL", "0", true, true, false},
      {"comm type 0 with /FD", "DOOR.CFG /FD", "0", false, false, false},
      {"remote", "DOOR.CFG", "1", false, false, false},
      {"remote with /SHELL", "DOOR.CFG /SHELL", "1", false, false, true},
      {"LOCAL game", "DOOR.CFG LOCAL", "0", true, false, true},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    ResetKit();
    Line.Descriptors = {{7, false}};
    PutConfig("DOOR32.SYS");
    PutLines("DOOR32.SYS", {row.commType, "7", "38400", "Some BBS", "3", "Ann Lee", "", "20", "45", "1", "2"});
    Start(row.tail);
    EXPECT_EQ(TheCaller().LocalMode, row.localMode);
    EXPECT_EQ(TheDoor().CallerAtKeyboard, row.callerAtKeyboard);
    EXPECT_EQ(SysopMayShell(), row.shell);
    ToggleHelpBar();
    const std::string bar = LocalScreenRowText(25);
    // Both labels are ten characters wide, so F7 stays at the same place whichever is shown.
    EXPECT_EQ(bar.substr(27, 10), row.shell ? "F5=Shell  " : "F5=/SHELL ") << bar;
    EXPECT_EQ(bar.substr(37, 8), "F7=Alarm") << bar;
  }
}

TEST_F(StartDoorTest, RawOptionTakesTheSocketWithoutTelnet) {
  for (const bool raw : {false, true}) {
    SCOPED_TRACE(raw ? "/RAW" : "telnet");
    ResetKit();
    Line.Descriptors = {{7, true}};
    PutConfig("DOOR32.SYS");
    PutLines("DOOR32.SYS", {"2", "7", "38400", "Some BBS", "3", "Ann Lee", "", "20", "45", "1", "2"});
    Start(raw ? "DOOR.CFG /RAW" : "DOOR.CFG");
    EXPECT_EQ(Line.InheritedFd, 7);
    // Telnet is the default for an inherited socket; /RAW turns it off and leaves the handle the
    // same.
    EXPECT_EQ(Line.Telnet, !raw);
  }
}

// A serial device that can show carrier and shows none: nobody is on the
// line, and the door's own terminal may be the caller's.
TEST_F(StartDoorTest, NoCarrierOnADeviceWithModemLinesEndsAtOnce) {
  // Start-up stops when three things hold together: no /FD, a device with modem lines, and no
  // carrier on it. Each of the other rows breaks one of them.
  struct Row {
    const char* name;
    const char* tail;
    bool modemLines, carrier;
    bool ends;
  } rows[] = {
      {"modem lines, no carrier", "DOOR.CFG", true, false, true},
      {"modem lines, carrier", "DOOR.CFG", true, true, false},
      {"no modem lines (a pty)", "DOOR.CFG", false, false, false},
      {"standard input and output", "DOOR.CFG /FD", true, false, false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    ResetKit();
    std::filesystem::remove(At("Klinkum.LOG"));
    // The log is named after the stem, here Klinkum.LOG, and start-up sets a log name only when
    // the stem is not empty.
    TheDoor().FileStem = "Klinkum";
    Line.ModemLines = row.modemLines;
    Line.Carrier = row.carrier;
    PutConfig("DOOR.SYS");
    PutDoorSys("DOOR.SYS");
    const std::string before = Contents("DOOR.SYS");
    EXPECT_EQ(StartEnds(row.tail), row.ends);
    const std::string log = Exists("Klinkum.LOG") ? Contents("Klinkum.LOG") : "";
    if (row.ends) {
      // The sample's caller is on COM2, which is /dev/ttyS1 on Linux, where the devices count from
      // 0.
      EXPECT_NE(log.find(": start-up failed: no carrier on /dev/ttyS1 when the door started; a BBS that "
                         "runs its doors on the caller's terminal needs /FD on the command line\r\n"),
                std::string::npos)
          << log;
      EXPECT_EQ(Line.Sent, "");
      EXPECT_FALSE(Line.Open);
      // Nothing is shown at this stop, so there is no pause for reading it either.
      EXPECT_EQ(Clock.WaitedMillis, 0);
      // Handed back as it came: no minute passed, nothing changed.
      EXPECT_EQ(Contents("DOOR.SYS"), before);
    } else {
      EXPECT_NE(log.find(": call starts"), std::string::npos) << log;
      EXPECT_TRUE(Line.Open);
    }
  }
}

}  // namespace

}  // namespace klinkum
