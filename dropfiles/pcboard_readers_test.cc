#include <gtest/gtest.h>

#include "dropfiles/pcboard_test_dir.h"
#include "dropfiles/readers.h"
#include "platform/console.h"
#include "platform/local_screen.h"

namespace {

using ReadPcboardSysTest = PcboardFiles;

TEST_F(ReadPcboardSysTest, FillsTheCallerFromPcboardSysAndTheUsersFile) {
  PutPcboardCall();
  ReadPcboardSys();

  EXPECT_EQ(Caller.DropFileType, DropFileKind::kPcboardSys);
  EXPECT_TRUE(Caller.DisplayOn);
  EXPECT_FALSE(Caller.PrinterOn);
  EXPECT_TRUE(Caller.PageBell);
  EXPECT_FALSE(Caller.CallerAlarm);
  EXPECT_EQ(Caller.SysopNextFlag, "N");
  EXPECT_TRUE(Caller.ErrorCorrected);
  EXPECT_EQ(Caller.GraphicsText, "Y");
  EXPECT_TRUE(Caller.ColorOn);
  EXPECT_EQ(Caller.PcbNodeChat, "C");
  EXPECT_EQ(Caller.PortSpeed, "38400");
  EXPECT_EQ(Caller.BaudRate, "14400");
  EXPECT_EQ(Caller.UserRecord, 2);
  EXPECT_EQ(Caller.FirstName, "JOHN");
  EXPECT_EQ(Caller.Password, "SECRET");
  EXPECT_EQ(Caller.LogonMinute, 600);
  EXPECT_EQ(Caller.MinutesUsed, 15);
  EXPECT_EQ(Caller.LogonTime, "10:00");
  EXPECT_EQ(Caller.TimeAllowed, 60);
  EXPECT_EQ(Caller.DownloadBytesAllowed, 512 * 1024);
  EXPECT_EQ(Caller.Conference, "3");
  EXPECT_EQ(Caller.LanguageExt, ".ENG");
  EXPECT_EQ(Caller.UserName, "JOHN SMITH");
  EXPECT_EQ(Caller.MinutesLeft, 45);
  EXPECT_EQ(Caller.NodeNumber, 7);
  EXPECT_EQ(Caller.ComPort, 2);
  EXPECT_EQ(Caller.PcbDatPath, "PCBOARD.DAT");
  EXPECT_EQ(Caller.UsersFilePath, "USERS");

  EXPECT_EQ(Caller.City, "AUSTIN, TX");
  EXPECT_EQ(Caller.DataPhone, "512-555-0100");
  EXPECT_EQ(Caller.HomePhone, "512-555-0199");
  EXPECT_EQ(Caller.LastCallDate, "12-21-94");
  EXPECT_EQ(Caller.ExpertMode, "Y");
  EXPECT_EQ(Caller.Protocol, "Z");
  EXPECT_EQ(Caller.LastScanDate, "941201");
  EXPECT_EQ(Caller.SecurityLevel, 110);
  EXPECT_EQ(Caller.TimesOn, 42);
  EXPECT_EQ(Caller.PageLength, 24);
  EXPECT_EQ(Caller.Uploads, 5);
  EXPECT_EQ(Caller.Downloads, 9);
  EXPECT_EQ(Caller.UserComment, Padded("LIKES GAMES", 30));
  EXPECT_EQ(Caller.ElapsedToday, 30);
  EXPECT_EQ(Caller.ExpirationDate, "950101");
  EXPECT_EQ(Caller.PcboardSysBytes.size(), 128u);
}

TEST_F(ReadPcboardSysTest, ConvertsFieldsAsPcboardMeansThem) {
  struct Row {
    const char* name;
    std::function<void(std::string& sys, std::string& users)> edit;
    std::function<void()> check;
  };
  const Row rows[] = {
      {"connect rate Local in any case", [](std::string& s, std::string&) { SetText(s, 18, "Local"); },
       [] { EXPECT_EQ(Caller.BaudRate, "LOCAL"); }},
      {"graphics other than Y is N", [](std::string& s, std::string&) { s[11] = '7'; },
       [] {
         EXPECT_FALSE(Caller.ColorOn);
         EXPECT_EQ(Caller.GraphicsText, "N");
       }},
      {"graphics lower-case y is not Y", [](std::string& s, std::string&) { s[11] = 'y'; },
       [] { EXPECT_FALSE(Caller.ColorOn); }},
      {"node byte 0 stays 0", [](std::string& s, std::string&) { s[111] = 0; },
       [] { EXPECT_EQ(Caller.NodeNumber, 0); }},
      {"node byte 200 is 200", [](std::string& s, std::string&) { s[111] = static_cast<char>(200); },
       [] { EXPECT_EQ(Caller.NodeNumber, 200); }},
      {"port that is no digit is 0", [](std::string& s, std::string&) { s[125] = 'X'; },
       [] { EXPECT_EQ(Caller.ComPort, 0); }},
      {"switches other than -1 are off", [](std::string& s, std::string&) { SetText(s, 0, "1-"); },
       [] { EXPECT_FALSE(Caller.DisplayOn); }},
      {"blank sysop flag is empty", [](std::string& s, std::string&) { s[8] = ' '; },
       [] { EXPECT_EQ(Caller.SysopNextFlag, ""); }},
      {"negative minutes left stay negative", [](std::string& s, std::string&) { SetInt16(s, 109, -3); },
       [] { EXPECT_EQ(Caller.MinutesLeft, -3); }},
      {"download allowance at the int16 limit", [](std::string& s, std::string&) { SetInt16(s, 63, 32767); },
       [] { EXPECT_EQ(Caller.DownloadBytesAllowed, 32767 * 1024); }},
      {"security byte 255 is 255", [](std::string&, std::string& u) { u[400 + 107] = static_cast<char>(255); },
       [] { EXPECT_EQ(Caller.SecurityLevel, 255); }},
      {"uploads sign-extend", [](std::string&, std::string& u) { SetInt16(u, 400 + 111, -2); },
       [] { EXPECT_EQ(Caller.Uploads, -2); }},
      {"blank last-call date", [](std::string&, std::string& u) { SetText(u, 400 + 87, "      "); },
       [] { EXPECT_EQ(Caller.LastCallDate, "--"); }},
      {"last-call date with blanks around", [](std::string&, std::string& u) { SetText(u, 400 + 87, " 9501 "); },
       [] { EXPECT_EQ(Caller.LastCallDate, "01--95"); }},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    ResetCallerRecord();
    std::string sys = SamplePcboardSys();
    std::string users = SampleUsersFile();
    row.edit(sys, users);
    PutPcboardCall(sys);
    PutFile("USERS", users);
    ReadPcboardSys();
    row.check();
  }
}

TEST_F(ReadPcboardSysTest, KeepsTheTailOfALongerFile) {
  std::string sys = SamplePcboardSys() + "TAIL OF A NEWER BBS";
  PutPcboardCall(sys);
  ReadPcboardSys();
  EXPECT_EQ(std::string(Caller.PcboardSysBytes.begin(), Caller.PcboardSysBytes.end()), sys);
}

TEST_F(ReadPcboardSysTest, BlankConnectRateEndsTheProgramSilently) {
  std::string sys = SamplePcboardSys();
  SetText(sys, 18, "     ");
  PutPcboardCall(sys);
  EXPECT_THROW(ReadPcboardSys(), ProgramEnded);
  EXPECT_TRUE(Line.Sent.empty());
}

// Start-up shows the message (StartDoorTest); the reader only says so.
TEST_F(ReadPcboardSysTest, MissingFileIsError53At50AndDrawsNothing) {
  Caller.DropFilePath = "PCBOARD.SYS";
  RunTimeFailure failure = FailureOf([] { ReadPcboardSys(); });
  EXPECT_EQ(failure.error, 53);
  EXPECT_EQ(failure.location, 50);
  const DropFileRead read = ReadPcboardSysFiles();
  EXPECT_EQ(read.outcome, DropFileRead::Outcome::kMissing);
  EXPECT_EQ(read.error, 53);
  EXPECT_EQ(read.location, 50);
  EXPECT_EQ(LocalScreenRowText(19), std::string(80, ' '));
  EXPECT_EQ(Clock.WaitedMillis, 0);
  EXPECT_TRUE(Line.Sent.empty());
}

TEST_F(ReadPcboardSysTest, BlankConnectRateIsNoCallAndLeavesTheRecord) {
  std::string sys = SamplePcboardSys();
  SetText(sys, 18, "     ");
  PutPcboardCall(sys);
  const DropFileRead read = ReadPcboardSysFiles();
  EXPECT_EQ(read.outcome, DropFileRead::Outcome::kNoCall);
  // The log of the end names no caller.
  EXPECT_EQ(Caller.UserName, "");
  EXPECT_EQ(Caller.NodeNumber, 0);
  EXPECT_TRUE(Caller.PcboardSysBytes.empty());
}

TEST_F(ReadPcboardSysTest, BadFilesFailAtTheirStep) {
  struct Row {
    const char* name;
    std::function<void()> spoil;
    int16_t error;
    int16_t location;
  };
  const Row rows[] = {
      {"PCBOARD.SYS shorter than a record", [] { PutFile("PCBOARD.SYS", SamplePcboardSys().substr(0, 127)); }, 62, 50},
      {"empty PCBOARD.SYS", [] { PutFile("PCBOARD.SYS", ""); }, 62, 50},
      {"PCBOARD.DAT missing", [] { std::filesystem::remove("PCBOARD.DAT"); }, 53, 60},
      {"PCBOARD.DAT of 28 lines",
       [] { PutFile("PCBOARD.DAT", SamplePcbDat().substr(0, SamplePcbDat().find("USERS"))); }, 62, 60},
      {"users file missing", [] { std::filesystem::remove("USERS"); }, 53, 70},
      {"record 0", [] { PutFile("PCBOARD.SYS", SamplePcboardSys(0)); }, 63, 70},
      {"negative record", [] { PutFile("PCBOARD.SYS", SamplePcboardSys(-5)); }, 63, 70},
      {"record past the end", [] { PutFile("PCBOARD.SYS", SamplePcboardSys(4)); }, 63, 70},
      {"last record cut short",
       [] {
         PutFile("PCBOARD.SYS", SamplePcboardSys(3));
         PutFile("USERS", SampleUsersFile().substr(0, 1199));
       },
       63, 70},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    ResetCallerRecord();
    PutPcboardCall();
    row.spoil();
    RunTimeFailure failure = FailureOf([] { ReadPcboardSys(); });
    EXPECT_EQ(failure.error, row.error);
    EXPECT_EQ(failure.location, row.location);
  }
}

TEST_F(ReadPcboardSysTest, ResolvesFileNamesIgnoringCase) {
  PutFile("pcboard.sys", SamplePcboardSys());
  PutFile("pcboard.dat", SamplePcbDat("PCB\\Users"));
  std::filesystem::create_directory("pcb");
  PutFile("pcb/USERS", SampleUsersFile());
  Caller.DropFilePath = "PCBOARD.SYS";
  ReadPcboardSys();
  EXPECT_EQ(Caller.City, "AUSTIN, TX");
}

using ReadPcbDatTest = PcboardFiles;

TEST_F(ReadPcbDatTest, FindsPcboardDatBesideTheDropFileOrThroughPcbdat) {
  struct Row {
    const char* name;
    int16_t type;
    std::string dropFile;
    std::string pcbdat;
    std::string expected;
  };
  const Row rows[] = {
      {"PCBOARD.SYS gives PCBOARD.DAT", 1, " NODE/PCBOARD.SYS ", "", "NODE/PCBOARD.DAT"},
      {"USERS.SYS gives PCBOARD.DAT beside it", 2, "NODE/USERS.SYS", "", "NODE/PCBOARD.DAT"},
      {"PCBDAT for type 1", 1, "NODE/PCBOARD.SYS", Dir + "/MAIN/PCB.DAT", Dir + "/MAIN/PCB.DAT"},
      {"PCBDAT for type 2", 2, "NODE/USERS.SYS", Dir + "/MAIN/PCB.DAT", Dir + "/MAIN/PCB.DAT"},
  };
  std::filesystem::create_directory("NODE");
  std::filesystem::create_directory("MAIN");
  PutFile("NODE/PCBOARD.DAT", SamplePcbDat("NODE USERS"));
  PutFile("MAIN/PCB.DAT", SamplePcbDat("MAIN USERS"));
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    ResetCallerRecord();
    System.Environment.clear();
    if (!row.pcbdat.empty()) System.Environment["PCBDAT"] = row.pcbdat;
    Caller.DropFileType = static_cast<DropFileKind>(row.type);
    Caller.DropFilePath = row.dropFile;
    ReadPcbDat();
    EXPECT_EQ(Caller.PcbDatPath, row.expected);
    EXPECT_EQ(Caller.UsersFilePath, row.pcbdat.empty() ? "NODE USERS" : "MAIN USERS");
  }
}

TEST_F(ReadPcbDatTest, TakesLine29WithBareLineFeeds) {
  std::string text;
  for (int line = 1; line <= 29; ++line) text += (line == 29 ? "USERS  " : "x") + std::string("\n");
  PutFile("PCBOARD.DAT", text);
  Caller.DropFileType = DropFileKind::kPcboardSys;
  Caller.DropFilePath = "PCBOARD.SYS";
  ReadPcbDat();
  EXPECT_EQ(Caller.UsersFilePath, "USERS");
}

using ReadUsersSysTest = PcboardFiles;

void ExpectUsersSysFields() {
  EXPECT_EQ(Caller.DropFileType, DropFileKind::kUsersSys);
  EXPECT_EQ(Caller.BaudRate, "14400");
  EXPECT_EQ(Caller.FirstName, "JOHN");
  EXPECT_EQ(Caller.UserRecord, 2);
  EXPECT_EQ(Caller.UserName, "JOHN SMITH");
  EXPECT_EQ(Caller.City, "AUSTIN, TX");
  EXPECT_EQ(Caller.Password, "SECRET");
  EXPECT_EQ(Caller.DataPhone, "512-555-0100");
  EXPECT_EQ(Caller.HomePhone, "512-555-0199");
  EXPECT_EQ(Caller.ExpertMode, "Y");
  EXPECT_EQ(Caller.Protocol, "Z");
  EXPECT_EQ(Caller.SecurityLevel, 110);
  EXPECT_EQ(Caller.TimesOn, 42);
  EXPECT_EQ(Caller.PageLength, 24);
  EXPECT_EQ(Caller.Uploads, 5);
  EXPECT_EQ(Caller.Downloads, 9);
  EXPECT_EQ(Caller.DailyDownloadBytes, 100000);
  EXPECT_EQ(Caller.UserComment, "LIKES GAMES");
  EXPECT_EQ(Caller.ElapsedToday, 30);
  EXPECT_EQ(Caller.LastConference, 3);
  EXPECT_EQ(Caller.TotalDownloadBytes, 2000000);
  EXPECT_EQ(Caller.TotalUploadBytes, 3000000);
  EXPECT_EQ(Caller.DeleteFlag, 0);
  EXPECT_EQ(Caller.MessagesRead, 77);
  EXPECT_EQ(Caller.MessagesLeft, 8);
  EXPECT_EQ(Caller.LastScanDate, "941201");
  EXPECT_EQ(Caller.ExpirationDate, "950101");
  EXPECT_EQ(Caller.LastCallDate, "12-21-94");
}

TEST_F(ReadUsersSysTest, ReadsTheShortLayoutBelowVersion1500) {
  PutUsersSysCall(SampleUsersSys(1499, 285));
  ReadUsersSys();
  ExpectUsersSysFields();
  EXPECT_EQ(Caller.UsersSysVersion, 1499);
  EXPECT_EQ(Caller.AliasName, "");
  EXPECT_EQ(Caller.UsersSysBytes.size(), 258u);
  // USERS.SYS brings its own name, password, language and minutes used.
  EXPECT_EQ(Caller.MinutesUsed, 0);
  EXPECT_EQ(Caller.LanguageExt, "");
}

TEST_F(ReadUsersSysTest, ReadsTheAliasLayoutFromVersion1500) {
  PutUsersSysCall(SampleUsersSys(1500, 285));
  ReadUsersSys();
  ExpectUsersSysFields();
  EXPECT_EQ(Caller.UsersSysVersion, 1500);
  EXPECT_EQ(Caller.AliasName, "JS");
  EXPECT_EQ(Caller.UsersSysBytes.size(), 285u);
}

TEST_F(ReadUsersSysTest, ConvertsFieldsAsTheFormatMeansThem) {
  struct Row {
    const char* name;
    std::function<void(std::string&)> edit;
    std::function<void()> check;
  };
  const Row rows[] = {
      {"alias switch 0 hides the alias", [](std::string& u) { u[258] = '0'; },
       [] { EXPECT_EQ(Caller.AliasName, ""); }},
      {"NULs inside a name are blanks", [](std::string& u) { SetText(u, 40, std::string("JOHN\0SMITH\0", 11)); },
       [] { EXPECT_EQ(Caller.UserName, "JOHN SMITH"); }},
      {"a phone ends at its NUL", [](std::string& u) { SetText(u, 104, std::string("555-1212 \0ZZZZ", 14)); },
       [] { EXPECT_EQ(Caller.DataPhone, "555-1212"); }},
      {"expert byte other than 1 is N", [](std::string& u) { u[140] = 'Y'; },
       [] { EXPECT_EQ(Caller.ExpertMode, "N"); }},
      {"security is a 16-bit field", [](std::string& u) { SetInt16(u, 145, 1000); },
       [] { EXPECT_EQ(Caller.SecurityLevel, 1000); }},
      {"counters all ones are -1", [](std::string& u) { SetInt32(u, 154, -1); },
       [] { EXPECT_EQ(Caller.DailyDownloadBytes, -1); }},
      {"delete flag byte", [](std::string& u) { u[236] = static_cast<char>(255); },
       [] { EXPECT_EQ(Caller.DeleteFlag, 255); }},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    ResetCallerRecord();
    std::string users = SampleUsersSys(1500, 285);
    row.edit(users);
    PutUsersSysCall(users);
    ReadUsersSys();
    row.check();
  }
}

TEST_F(ReadUsersSysTest, AliasVersionInAShortFileIsReadWithTheShortLayout) {
  // Bytes past the short record that are not a whole alias record are not data.
  for (size_t size : {258u, 270u, 284u}) {
    SCOPED_TRACE(size);
    ResetCallerRecord();
    PutUsersSysCall(SampleUsersSys(1500, size));
    ReadUsersSys();
    ExpectUsersSysFields();
    EXPECT_EQ(Caller.AliasName, "");
    EXPECT_EQ(Caller.UsersSysBytes.size(), 258u);
  }
}

// Start-up shows the message (StartDoorTest); the reader only says so.
TEST_F(ReadUsersSysTest, ShortPcboardSysEndsAndDrawsNothing) {
  PutUsersSysCall(SampleUsersSys(1499, 258));
  PutFile("PCBOARD.SYS", SamplePcboardSys().substr(0, 100));
  EXPECT_THROW(ReadUsersSys(), ProgramEnded);
  EXPECT_EQ(ReadUsersSysFiles().outcome, DropFileRead::Outcome::kNoPcboardSys);
  EXPECT_EQ(LocalScreenRowText(1), std::string(80, ' '));
  EXPECT_EQ(Clock.WaitedMillis, 0);
  EXPECT_TRUE(Line.Sent.empty());
}

TEST_F(ReadUsersSysTest, BadFilesFailAtTheirStep) {
  struct Row {
    const char* name;
    std::function<void()> spoil;
    int16_t error;
    int16_t location;
  };
  const Row rows[] = {
      {"PCBOARD.SYS missing", [] { std::filesystem::remove("PCBOARD.SYS"); }, 53, 80},
      {"PCBOARD.DAT missing", [] { std::filesystem::remove("PCBOARD.DAT"); }, 53, 60},
      {"users record missing", [] { PutFile("USERS", SampleUsersRecord()); }, 63, 100},
      {"USERS.SYS missing", [] { std::filesystem::remove("USERS.SYS"); }, 53, 110},
      {"USERS.SYS short", [] { PutFile("USERS.SYS", SampleUsersSys(1499, 257)); }, 62, 110},
      {"alias USERS.SYS short", [] { PutFile("USERS.SYS", SampleUsersSys(1500, 257)); }, 62, 110},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    ResetCallerRecord();
    PutUsersSysCall(SampleUsersSys(1500, 285));
    row.spoil();
    RunTimeFailure failure = FailureOf([] { ReadUsersSys(); });
    EXPECT_EQ(failure.error, row.error);
    EXPECT_EQ(failure.location, row.location);
  }
}

using CheckDropFileTest = PcboardFiles;

TEST_F(CheckDropFileTest, ReturnsQuietlyWhenTheFileIsThere) {
  PutFile("door.sys", "x");
  CheckDropFile("DOOR.SYS", 30);
  EXPECT_EQ(Clock.WaitedMillis, 0);
  EXPECT_EQ(LocalScreenRowText(19), std::string(80, ' '));
}

TEST_F(CheckDropFileTest, ADirectoryIsNoDropFile) {
  std::filesystem::create_directory("DOOR.SYS");
  RunTimeFailure failure = FailureOf([] { CheckDropFile("DOOR.SYS", 30); });
  EXPECT_EQ(failure.error, 53);
  EXPECT_EQ(failure.location, 30);
}

}  // namespace
