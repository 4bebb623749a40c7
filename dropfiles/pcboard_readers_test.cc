/*
 * Exercises the reading of a PCBoard call, in its PCBOARD.SYS and USERS.SYS forms, against sample
 * files put in a temporary working directory. A test first puts a consistent set of files and the
 * drop-file path in place, spoils or edits it if need be, runs a reader, and then checks the
 * shared record behind TheCaller(). The void readers raise RunTimeFailure or ProgramEnded, while
 * the forms ending in Files return the outcome, so several tests use both on the same input.
 * Failures are checked as a pair: an error number and the location of the step that met it. Tables
 * of rows share one fixture, so their loops reset the caller record for each row.
 */
#include <gtest/gtest.h>

#include "dropfiles/caller_global.h"
#include "dropfiles/pcboard_test_dir.h"
#include "dropfiles/readers.h"
#include "platform/console.h"
#include "platform/local_screen.h"

namespace klinkum {

namespace {

using ReadPcboardSysTest = PcboardFiles;

// Reads the unedited sample set, so the values also serve as the baseline for the tests that
// change single bytes. The first group comes from PCBOARD.SYS and PCBOARD.DAT, the second, from
// City on, mostly from the caller's record in the users file.
TEST_F(ReadPcboardSysTest, FillsTheCallerFromPcboardSysAndTheUsersFile) {
  PutPcboardCall();
  ReadPcboardSys();

  EXPECT_EQ(TheCaller().DropFileType, DropFileKind::kPcboardSys);
  EXPECT_TRUE(TheCaller().DisplayOn);
  EXPECT_FALSE(TheCaller().PrinterOn);
  EXPECT_TRUE(TheCaller().PageBell);
  EXPECT_FALSE(TheCaller().CallerAlarm);
  EXPECT_EQ(TheCaller().SysopNextFlag, "N");
  EXPECT_TRUE(TheCaller().ErrorCorrected);
  EXPECT_EQ(TheCaller().GraphicsText, "Y");
  EXPECT_TRUE(TheCaller().ColorOn);
  EXPECT_EQ(TheCaller().PcbNodeChat, "C");
  EXPECT_EQ(TheCaller().PortSpeed, "38400");
  EXPECT_EQ(TheCaller().BaudRate, "14400");
  // Record numbers count from 1 and records are 400 bytes long, so record 2 starts at byte 400 of
  // the users file. The conversion tests below add 400 to their offsets for this reason.
  EXPECT_EQ(TheCaller().UserRecord, 2);
  EXPECT_EQ(TheCaller().FirstName, "JOHN");
  EXPECT_EQ(TheCaller().Password, "SECRET");
  // Minutes since midnight: 600 / 60 is 10, which agrees with the LogonTime of 10:00 checked
  // below.
  EXPECT_EQ(TheCaller().LogonMinute, 600);
  EXPECT_EQ(TheCaller().MinutesUsed, 15);
  EXPECT_EQ(TheCaller().LogonTime, "10:00");
  EXPECT_EQ(TheCaller().TimeAllowed, 60);
  // The file holds the allowance as a 16-bit count of kilobytes, and the reader multiplies it out:
  // 512 becomes 524288 bytes, more than 16 bits could hold.
  EXPECT_EQ(TheCaller().DownloadBytesAllowed, 512 * 1024);
  EXPECT_EQ(TheCaller().Conference, "3");
  EXPECT_EQ(TheCaller().LanguageExt, ".ENG");
  EXPECT_EQ(TheCaller().UserName, "JOHN SMITH");
  // A stored field of its own, not the difference of TimeAllowed and MinutesUsed, though 60 - 15
  // gives the same 45 here. The row with -3 below changes it alone.
  EXPECT_EQ(TheCaller().MinutesLeft, 45);
  EXPECT_EQ(TheCaller().NodeNumber, 7);
  EXPECT_EQ(TheCaller().ComPort, 2);
  EXPECT_EQ(TheCaller().PcbDatPath, "PCBOARD.DAT");
  EXPECT_EQ(TheCaller().UsersFilePath, "USERS");

  EXPECT_EQ(TheCaller().City, "AUSTIN, TX");
  EXPECT_EQ(TheCaller().DataPhone, "512-555-0100");
  EXPECT_EQ(TheCaller().HomePhone, "512-555-0199");
  // The last-call date is stored as year, month, day and turned into month-day-year with dashes.
  // LastScanDate and ExpirationDate keep their six digits as stored.
  EXPECT_EQ(TheCaller().LastCallDate, "12-21-94");
  EXPECT_EQ(TheCaller().ExpertMode, "Y");
  EXPECT_EQ(TheCaller().Protocol, "Z");
  EXPECT_EQ(TheCaller().LastScanDate, "941201");
  EXPECT_EQ(TheCaller().SecurityLevel, 110);
  EXPECT_EQ(TheCaller().TimesOn, 42);
  EXPECT_EQ(TheCaller().PageLength, 24);
  EXPECT_EQ(TheCaller().Uploads, 5);
  EXPECT_EQ(TheCaller().Downloads, 9);
  // The comment keeps its full width of 30 when it comes from the users file. The USERS.SYS reader
  // gives the same text without the padding.
  EXPECT_EQ(TheCaller().UserComment, Padded("LIKES GAMES", 30));
  EXPECT_EQ(TheCaller().ElapsedToday, 30);
  EXPECT_EQ(TheCaller().ExpirationDate, "950101");
  // The raw record is kept because WritePcboardSys encodes the changed fields into these bytes,
  // which preserves the ones no field covers.
  EXPECT_EQ(TheCaller().PcboardSysBytes.size(), 128u);
}

TEST_F(ReadPcboardSysTest, ConvertsFieldsAsPcboardMeansThem) {
  struct Row {
    const char* name;
    // Receives the bytes of both files before they are put on disk, so that a row can alter either
    // one. The offsets the rows use count from 0.
    std::function<void(std::string& sys, std::string& users)> edit;
    std::function<void()> check;
  };
  // Signedness differs by field: the node and security bytes are unsigned, so 200 stays 200 and
  // not -56, while 16-bit counters such as Uploads keep their sign. Dates are trimmed before they
  // are cut into pairs: " 9501 " becomes "9501", giving year 95, month 01 and an empty day, hence
  // "01--95". A blank date leaves just the two dashes.
  const Row rows[] = {
      {"connect rate Local in any case", [](std::string& s, std::string&) { SetText(s, 18, "Local"); },
       [] { EXPECT_EQ(TheCaller().BaudRate, "LOCAL"); }},
      {"graphics other than Y is N", [](std::string& s, std::string&) { s[11] = '7'; },
       [] {
         EXPECT_FALSE(TheCaller().ColorOn);
         // The text is normalised along with the flag, so the '7' in the file is not carried into
         // the record.
         EXPECT_EQ(TheCaller().GraphicsText, "N");
       }},
      {"graphics lower-case y is not Y", [](std::string& s, std::string&) { s[11] = 'y'; },
       [] { EXPECT_FALSE(TheCaller().ColorOn); }},
      {"node byte 0 stays 0", [](std::string& s, std::string&) { s[111] = 0; },
       [] { EXPECT_EQ(TheCaller().NodeNumber, 0); }},
      {"node byte 200 is 200", [](std::string& s, std::string&) { s[111] = static_cast<char>(200); },
       [] { EXPECT_EQ(TheCaller().NodeNumber, 200); }},
      {"port that is no digit is 0", [](std::string& s, std::string&) { s[125] = 'X'; },
       [] { EXPECT_EQ(TheCaller().ComPort, 0); }},
      {"switches other than -1 are off", [](std::string& s, std::string&) { SetText(s, 0, "1-"); },
       [] { EXPECT_FALSE(TheCaller().DisplayOn); }},
      {"blank sysop flag is empty", [](std::string& s, std::string&) { s[8] = ' '; },
       [] { EXPECT_EQ(TheCaller().SysopNextFlag, ""); }},
      {"negative minutes left stay negative", [](std::string& s, std::string&) { SetInt16(s, 109, -3); },
       [] { EXPECT_EQ(TheCaller().MinutesLeft, -3); }},
      {"download allowance at the int16 limit", [](std::string& s, std::string&) { SetInt16(s, 63, 32767); },
       [] { EXPECT_EQ(TheCaller().DownloadBytesAllowed, 32767 * 1024); }},
      {"security byte 255 is 255", [](std::string&, std::string& u) { u[400 + 107] = static_cast<char>(255); },
       [] { EXPECT_EQ(TheCaller().SecurityLevel, 255); }},
      {"uploads sign-extend", [](std::string&, std::string& u) { SetInt16(u, 400 + 111, -2); },
       [] { EXPECT_EQ(TheCaller().Uploads, -2); }},
      {"blank last-call date", [](std::string&, std::string& u) { SetText(u, 400 + 87, "      "); },
       [] { EXPECT_EQ(TheCaller().LastCallDate, "--"); }},
      {"last-call date with blanks around", [](std::string&, std::string& u) { SetText(u, 400 + 87, " 9501 "); },
       [] { EXPECT_EQ(TheCaller().LastCallDate, "01--95"); }},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // Without the reset, a field left over from the previous row could satisfy this row's check.
    ResetCallerRecord();
    std::string sys = SamplePcboardSys();
    std::string users = SampleUsersFile();
    row.edit(sys, users);
    PutPcboardCall(sys);
    // Must follow PutPcboardCall, which writes the stock users file and would overwrite the edited
    // one.
    PutFile("USERS", users);
    ReadPcboardSys();
    row.check();
  }
}

TEST_F(ReadPcboardSysTest, KeepsTheTailOfALongerFile) {
  // The sample is 128 bytes and the tail 19, so the record must keep 147 bytes, not just the part
  // that the layout decodes.
  std::string sys = SamplePcboardSys() + "TAIL OF A NEWER BBS";
  PutPcboardCall(sys);
  ReadPcboardSys();
  EXPECT_EQ(std::string(TheCaller().PcboardSysBytes.begin(), TheCaller().PcboardSysBytes.end()), sys);
}

// A blank connect rate in PCBOARD.SYS means that no caller is on. The void reader turns that into
// ProgramEnded, not a run-time failure, and nothing goes out on the line.
TEST_F(ReadPcboardSysTest, BlankConnectRateEndsTheProgramSilently) {
  std::string sys = SamplePcboardSys();
  SetText(sys, 18, "     ");
  PutPcboardCall(sys);
  EXPECT_THROW(ReadPcboardSys(), ProgramEnded);
  EXPECT_TRUE(Line.Sent.empty());
}

// Start-up shows the message (StartDoorTest); the reader only says so.
TEST_F(ReadPcboardSysTest, MissingFileIsError53At50AndDrawsNothing) {
  // Just the path is set here; no files are put, so the very first step fails.
  TheCaller().DropFilePath = "PCBOARD.SYS";
  RunTimeFailure failure = FailureOf([] { ReadPcboardSys(); });
  EXPECT_EQ(failure.error, 53);
  EXPECT_EQ(failure.location, 50);
  // The same read through the form that returns its result must report the same error and location
  // that the void form raised.
  const DropFileRead read = ReadPcboardSysFiles();
  EXPECT_EQ(read.outcome, DropFileRead::Outcome::kMissing);
  EXPECT_EQ(read.error, 53);
  EXPECT_EQ(read.location, 50);
  // The screen row stays blank and the fake clock has not moved, which shows that the reader
  // neither displays a message nor pauses for one.
  EXPECT_EQ(LocalScreenRowText(19), std::string(80, ' '));
  EXPECT_EQ(Clock.WaitedMillis, 0);
  EXPECT_TRUE(Line.Sent.empty());
}

TEST_F(ReadPcboardSysTest, BlankConnectRateIsNoCallAndLeavesTheRecord) {
  std::string sys = SamplePcboardSys();
  SetText(sys, 18, "     ");
  PutPcboardCall(sys);
  // This form stores the record it made in the live one whatever the outcome. The empty fields
  // below therefore show that the reader gave up before it filled them in.
  const DropFileRead read = ReadPcboardSysFiles();
  EXPECT_EQ(read.outcome, DropFileRead::Outcome::kNoCall);
  // The log of the end names no caller.
  EXPECT_EQ(TheCaller().UserName, "");
  EXPECT_EQ(TheCaller().NodeNumber, 0);
  EXPECT_TRUE(TheCaller().PcboardSysBytes.empty());
}

// The location tells which file failed: 50 for PCBOARD.SYS, 60 for PCBOARD.DAT, 70 for the users
// file. Error 53 is a missing file, 62 a file that ends too early, and 63 a record number that the
// file cannot serve.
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
    // Spoils a set that is otherwise complete, so the failure can be put down to the one thing the
    // row changes.
    row.spoil();
    RunTimeFailure failure = FailureOf([] { ReadPcboardSys(); });
    // FailureOf gives {0, 0} when nothing is raised, so a read that wrongly succeeds shows up here
    // as a mismatch.
    EXPECT_EQ(failure.error, row.error);
    EXPECT_EQ(failure.location, row.location);
  }
}

// The log of a missing file of the set names it and where it was looked for.
TEST_F(ReadPcboardSysTest, MissingFileOfTheSetIsNamedWithWhereItWasLookedFor) {
  struct Row {
    const char* name;
    bool usersSys;
    const char* removed;
    // The value given to PCBDAT; empty leaves the variable unset, and the reader then looks beside
    // the drop file.
    std::string pcbdat;
    std::string cause;
  } rows[] = {
      {"PCBOARD.DAT beside PCBOARD.SYS", false, "PCBOARD.DAT", "",
       "PCBOARD.DAT not found at PCBOARD.DAT (beside the drop file; PCBDAT is not set)"},
      {"PCBOARD.DAT beside USERS.SYS", true, "PCBOARD.DAT", "",
       "PCBOARD.DAT not found at PCBOARD.DAT (beside the drop file; PCBDAT is not set)"},
      {"PCBOARD.DAT that PCBDAT names", false, "PCBOARD.DAT", "MAIN/PCB.DAT",
       "PCBOARD.DAT not found at MAIN/PCB.DAT (named by PCBDAT)"},
      {"the users file", false, "USERS", "", "the users file not found at USERS (line 29 of PCBOARD.DAT)"},
      {"the users file of a USERS.SYS call", true, "USERS", "",
       "the users file not found at USERS (line 29 of PCBOARD.DAT)"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    ResetCallerRecord();
    // The environment is separate from the caller record, so a PCBDAT set by an earlier row has to
    // be cleared on its own.
    System.Environment.clear();
    if (!row.pcbdat.empty()) System.Environment["PCBDAT"] = row.pcbdat;
    if (row.usersSys) {
      PutUsersSysCall(SampleUsersSys(1499, 285));
    } else {
      PutPcboardCall();
    }
    std::filesystem::remove(row.removed);
    const DropFileRead read = row.usersSys ? ReadUsersSysFiles() : ReadPcboardSysFiles();
    EXPECT_EQ(read.error, row.pcbdat.empty() ? 53 : 76);  // no MAIN directory either
    EXPECT_EQ(read.cause, row.cause);
  }
}

TEST_F(ReadPcboardSysTest, ResolvesFileNamesIgnoringCase) {
  PutFile("pcboard.sys", SamplePcboardSys());
  // The path inside PCBOARD.DAT is in DOS form: its backslash must be taken as a separator and
  // both parts matched without regard to case, so that PCB\Users finds pcb/USERS.
  PutFile("pcboard.dat", SamplePcbDat("PCB\\Users"));
  std::filesystem::create_directory("pcb");
  PutFile("pcb/USERS", SampleUsersFile());
  TheCaller().DropFilePath = "PCBOARD.SYS";
  ReadPcboardSys();
  // City comes from the users file, the last link of the chain, so this value proves that the two
  // names before it were resolved as well.
  EXPECT_EQ(TheCaller().City, "AUSTIN, TX");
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
  // The blanks around the first path are deliberate: they must be trimmed before the directory is
  // taken from it. When PCBDAT is set it wins over the PCBOARD.DAT that also exists in NODE.
  const Row rows[] = {
      {"PCBOARD.SYS gives PCBOARD.DAT", 1, " NODE/PCBOARD.SYS ", "", "NODE/PCBOARD.DAT"},
      {"USERS.SYS gives PCBOARD.DAT beside it", 2, "NODE/USERS.SYS", "", "NODE/PCBOARD.DAT"},
      {"PCBDAT for type 1", 1, "NODE/PCBOARD.SYS", Dir + "/MAIN/PCB.DAT", Dir + "/MAIN/PCB.DAT"},
      {"PCBDAT for type 2", 2, "NODE/USERS.SYS", Dir + "/MAIN/PCB.DAT", Dir + "/MAIN/PCB.DAT"},
  };
  std::filesystem::create_directory("NODE");
  std::filesystem::create_directory("MAIN");
  // The two files name different users files, so UsersFilePath tells which one was read. Neither
  // users file exists, since ReadPcbDat takes the name without opening it.
  PutFile("NODE/PCBOARD.DAT", SamplePcbDat("NODE USERS"));
  PutFile("MAIN/PCB.DAT", SamplePcbDat("MAIN USERS"));
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    ResetCallerRecord();
    System.Environment.clear();
    if (!row.pcbdat.empty()) System.Environment["PCBDAT"] = row.pcbdat;
    // ReadPcbDat works from the type and path already in the record, so both must be set before
    // the call.
    TheCaller().DropFileType = static_cast<DropFileKind>(row.type);
    TheCaller().DropFilePath = row.dropFile;
    ReadPcbDat();
    EXPECT_EQ(TheCaller().PcbDatPath, row.expected);
    EXPECT_EQ(TheCaller().UsersFilePath, row.pcbdat.empty() ? "NODE USERS" : "MAIN USERS");
  }
}

TEST_F(ReadPcbDatTest, TakesLine29WithBareLineFeeds) {
  std::string text;
  for (int line = 1; line <= 29; ++line) text += (line == 29 ? "USERS  " : "x") + std::string("\n");
  PutFile("PCBOARD.DAT", text);
  TheCaller().DropFileType = DropFileKind::kPcboardSys;
  TheCaller().DropFilePath = "PCBOARD.SYS";
  ReadPcbDat();
  EXPECT_EQ(TheCaller().UsersFilePath, "USERS");
}

using ReadUsersSysTest = PcboardFiles;

// The fields common to the short and the alias layout, checked after ReadUsersSys whatever the
// version. AliasName, the version and the kept size differ, so the callers check those themselves.
void ExpectUsersSysFields() {
  EXPECT_EQ(TheCaller().DropFileType, DropFileKind::kUsersSys);
  EXPECT_EQ(TheCaller().BaudRate, "14400");
  EXPECT_EQ(TheCaller().FirstName, "JOHN");
  EXPECT_EQ(TheCaller().UserRecord, 2);
  EXPECT_EQ(TheCaller().UserName, "JOHN SMITH");
  EXPECT_EQ(TheCaller().City, "AUSTIN, TX");
  EXPECT_EQ(TheCaller().Password, "SECRET");
  EXPECT_EQ(TheCaller().DataPhone, "512-555-0100");
  EXPECT_EQ(TheCaller().HomePhone, "512-555-0199");
  EXPECT_EQ(TheCaller().ExpertMode, "Y");
  EXPECT_EQ(TheCaller().Protocol, "Z");
  EXPECT_EQ(TheCaller().SecurityLevel, 110);
  EXPECT_EQ(TheCaller().TimesOn, 42);
  EXPECT_EQ(TheCaller().PageLength, 24);
  EXPECT_EQ(TheCaller().Uploads, 5);
  EXPECT_EQ(TheCaller().Downloads, 9);
  // The byte counters are 32-bit fields in USERS.SYS; 100000 would not fit in 16 bits.
  EXPECT_EQ(TheCaller().DailyDownloadBytes, 100000);
  EXPECT_EQ(TheCaller().UserComment, "LIKES GAMES");
  EXPECT_EQ(TheCaller().ElapsedToday, 30);
  EXPECT_EQ(TheCaller().LastConference, 3);
  EXPECT_EQ(TheCaller().TotalDownloadBytes, 2000000);
  EXPECT_EQ(TheCaller().TotalUploadBytes, 3000000);
  EXPECT_EQ(TheCaller().DeleteFlag, 0);
  EXPECT_EQ(TheCaller().MessagesRead, 77);
  EXPECT_EQ(TheCaller().MessagesLeft, 8);
  EXPECT_EQ(TheCaller().LastScanDate, "941201");
  EXPECT_EQ(TheCaller().ExpirationDate, "950101");
  EXPECT_EQ(TheCaller().LastCallDate, "12-21-94");
}

TEST_F(ReadUsersSysTest, ReadsTheShortLayoutBelowVersion1500) {
  // The file is long enough for the alias layout at 285 bytes, so it is the version, 1499, that
  // makes the reader choose the short one.
  PutUsersSysCall(SampleUsersSys(1499, 285));
  ReadUsersSys();
  ExpectUsersSysFields();
  EXPECT_EQ(TheCaller().UsersSysVersion, 1499);
  EXPECT_EQ(TheCaller().AliasName, "");
  // The kept size matters later: WriteUsersSys chooses the layout it writes by it.
  EXPECT_EQ(TheCaller().UsersSysBytes.size(), 258u);
  // USERS.SYS brings its own name, password, language and minutes used.
  EXPECT_EQ(TheCaller().MinutesUsed, 0);
  // The PCBOARD.SYS put beside it holds .ENG, so an empty value shows that the reader did not copy
  // it across.
  EXPECT_EQ(TheCaller().LanguageExt, "");
}

TEST_F(ReadUsersSysTest, ReadsTheAliasLayoutFromVersion1500) {
  PutUsersSysCall(SampleUsersSys(1500, 285));
  ReadUsersSys();
  ExpectUsersSysFields();
  EXPECT_EQ(TheCaller().UsersSysVersion, 1500);
  EXPECT_EQ(TheCaller().AliasName, "JS");
  EXPECT_EQ(TheCaller().UsersSysBytes.size(), 285u);
}

TEST_F(ReadUsersSysTest, ConvertsFieldsAsTheFormatMeansThem) {
  struct Row {
    const char* name;
    std::function<void(std::string&)> edit;
    std::function<void()> check;
  };
  // Text fields treat NUL in two ways: in a name it stands for a blank, while a phone is cut there
  // and then trimmed, so "555-1212 ", NUL, "ZZZZ" gives "555-1212". The strings with NULs need an
  // explicit length, as the literal would otherwise end at the first one. Security is 16 bits wide
  // here, so 1000 fits, unlike the single byte of the users file. Offset 258 is the first byte
  // after the short record.
  const Row rows[] = {
      {"alias switch 0 hides the alias", [](std::string& u) { u[258] = '0'; },
       [] { EXPECT_EQ(TheCaller().AliasName, ""); }},
      {"NULs inside a name are blanks", [](std::string& u) { SetText(u, 40, std::string("JOHN\0SMITH\0", 11)); },
       [] { EXPECT_EQ(TheCaller().UserName, "JOHN SMITH"); }},
      {"a phone ends at its NUL", [](std::string& u) { SetText(u, 104, std::string("555-1212 \0ZZZZ", 14)); },
       [] { EXPECT_EQ(TheCaller().DataPhone, "555-1212"); }},
      {"expert byte other than 1 is N", [](std::string& u) { u[140] = 'Y'; },
       [] { EXPECT_EQ(TheCaller().ExpertMode, "N"); }},
      {"security is a 16-bit field", [](std::string& u) { SetInt16(u, 145, 1000); },
       [] { EXPECT_EQ(TheCaller().SecurityLevel, 1000); }},
      {"counters all ones are -1", [](std::string& u) { SetInt32(u, 154, -1); },
       [] { EXPECT_EQ(TheCaller().DailyDownloadBytes, -1); }},
      {"delete flag byte", [](std::string& u) { u[236] = static_cast<char>(255); },
       [] { EXPECT_EQ(TheCaller().DeleteFlag, 255); }},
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

// The alias layout needs both version 1500 and a whole 285-byte record. The sizes cover the exact
// short record, one in between and one byte too few, and in each case the kept bytes are cut back
// to 258.
TEST_F(ReadUsersSysTest, AliasVersionInAShortFileIsReadWithTheShortLayout) {
  // Bytes past the short record that are not a whole alias record are not data.
  for (size_t size : {258u, 270u, 284u}) {
    SCOPED_TRACE(size);
    ResetCallerRecord();
    PutUsersSysCall(SampleUsersSys(1500, size));
    ReadUsersSys();
    ExpectUsersSysFields();
    EXPECT_EQ(TheCaller().AliasName, "");
    EXPECT_EQ(TheCaller().UsersSysBytes.size(), 258u);
  }
}

// Start-up shows the message (StartDoorTest); the reader only says so.
TEST_F(ReadUsersSysTest, ShortPcboardSysEndsAndDrawsNothing) {
  // The USERS.SYS itself is complete at 258 bytes, so the outcome comes from the PCBOARD.SYS cut
  // short on the next line.
  PutUsersSysCall(SampleUsersSys(1499, 258));
  PutFile("PCBOARD.SYS", SamplePcboardSys().substr(0, 100));
  // In a USERS.SYS call a short PCBOARD.SYS ends the program with an outcome of its own; in a
  // PCBOARD.SYS call the same file is error 62 at location 50.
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
  // A USERS.SYS call has its own locations for PCBOARD.SYS (80), the users record (100) and
  // USERS.SYS (110), but shares 60 for PCBOARD.DAT. The third row leaves one record in the users
  // file while the caller is record 2, hence 63. At 257 bytes the file is below even the short
  // record, so it fails whichever version it claims.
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
  // The name on disk differs in case from the one asked for, and the content is no valid drop
  // file: the check is for existence alone.
  PutFile("door.sys", "x");
  CheckDropFile("DOOR.SYS", 30);
  EXPECT_EQ(Clock.WaitedMillis, 0);
  EXPECT_EQ(LocalScreenRowText(19), std::string(80, ' '));
}

// A directory under the right name counts as missing. The location passed in, 30, comes back in
// the failure, so the caller decides which step is blamed.
TEST_F(CheckDropFileTest, ADirectoryIsNoDropFile) {
  std::filesystem::create_directory("DOOR.SYS");
  RunTimeFailure failure = FailureOf([] { CheckDropFile("DOOR.SYS", 30); });
  EXPECT_EQ(failure.error, 53);
  EXPECT_EQ(failure.location, 30);
}

}  // namespace

}  // namespace klinkum
