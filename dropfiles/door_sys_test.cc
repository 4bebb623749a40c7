#include <map>

#include "dropfiles/caller_global.h"
#include "dropfiles/readers.h"
#include "dropfiles/text_fields.h"
#include "dropfiles/text_drop_file_testing.h"
#include "dropfiles/writers.h"
#include "platform/clock.h"

namespace klinkum {

namespace {

class DoorSysTest : public TextDropFileTest {
 protected:
  // `keep` cuts the sample to that many lines. 0 leaves it whole, with its 54 lines, two more than
  // the table names.
  void PutDoorSys(const std::map<size_t, std::string>& changes, size_t keep = 0) {
    PutSample("DOOR.SYS", "door_sys_full.txt", changes, keep);
  }
};

TEST_F(DoorSysTest, ReadConvertsLines) {
  // Where a case joins several values, the expected text is those values run together: "238400" is
  // port 2 and rate 38400, "0LOCAL1" is port 0, rate LOCAL and a set LocalMode, "12:00720" is the
  // time 12:00 and its minute 12 * 60 = 720. FlagText gives -1 for a set flag, so "0-1" is a clear
  // flag and a set one. Halves round to the even neighbour: 41.5 becomes 42, but 22.5 becomes 22.
  const std::vector<ReaderCase> cases = {
      {"port COM2:", {{1, "COM2:"}}, [] { return std::to_string(TheCaller().ComPort) + TheCaller().BaudRate; }, "238400"},
      {"port COM0: is local", {{1, "COM0:"}},
       [] { return std::to_string(TheCaller().ComPort) + TheCaller().BaudRate + std::to_string(int{TheCaller().LocalMode}); },
       "0LOCAL1"},
      {"port local in any case", {{1, "Local"}},
       [] { return TheCaller().ComPortName + std::to_string(TheCaller().ComPort) + TheCaller().BaudRate; }, "COM0:0LOCAL"},
      {"port 16 is no port", {{1, "COM16:"}}, [] { return std::to_string(TheCaller().ComPort) + TheCaller().BaudRate; },
       "0LOCAL"},
      {"huge port is no port, no overflow", {{1, "COM99999:"}},
       [] { return std::to_string(TheCaller().ComPort) + TheCaller().BaudRate; }, "0LOCAL"},
      {"rate as read", {{2, "14400"}}, [] { return TheCaller().BaudRate + "/" + TheCaller().DoorSysBaudText; },
       "14400/14400"},
      {"date with slashes", {{17, "12/21/94"}}, [] { return TheCaller().LastCallDate; }, "12-21-94"},
      {"date with four-digit year", {{17, "12/21/1994"}}, [] { return TheCaller().LastCallDate; }, "12-21-94"},
      {"date of another length kept", {{17, "1/2/95"}}, [] { return TheCaller().LastCallDate; }, "1/2/95"},
      {"graphics RIP", {{20, "RIP"}}, [] { return FlagText(TheCaller().ColorOn); }, "-1"},
      {"graphics gr upper-cased", {{20, "gr"}}, [] { return TheCaller().GraphicsText + FlagText(TheCaller().ColorOn); },
       "GR-1"},
      {"graphics NG", {{20, "NG"}}, [] { return FlagText(TheCaller().ColorOn); }, "0"},
      {"flag only Y", {{6, "y"}, {7, "Y"}},
       [] { return FlagText(TheCaller().DisplayOn) + FlagText(TheCaller().PrinterOn); }, "0-1"},
      {"number with blanks and text", {{4, "  7 (node)"}}, [] { return std::to_string(TheCaller().NodeNumber); }, "7"},
      {"number rounded", {{16, "41.5"}, {21, "22.5"}},
       [] { return std::to_string(TheCaller().TimesOn) + "," + std::to_string(TheCaller().PageLength); }, "42,22"},
      {"no number is 0", {{26, "none"}}, [] { return std::to_string(TheCaller().UserRecord); }, "0"},
      {"negative minutes", {{19, "-3"}}, [] { return std::to_string(TheCaller().MinutesLeft); }, "-3"},
      {"logon minute", {{44, "23:59"}}, [] { return std::to_string(TheCaller().LogonMinute); }, "1439"},
      {"empty logon time is now", {{44, ""}}, [] { return TheCaller().LogonTime + std::to_string(TheCaller().LogonMinute); },
       "12:00720"},
      {"unlimited daily limit kept at the bound", {{31, "4294967295"}},
       [] { return std::to_string(TheCaller().MaxDailyDownloadK); }, "2147483647"},
      {"blanks trimmed", {{10, "  JOHN  "}}, [] { return "[" + TheCaller().UserName + "]"; }, "[JOHN]"},
  };
  RunReaderCases(cases, [&](const std::map<size_t, std::string>& lines) { PutDoorSys(lines); }, ReadDoorSys,
                 DropFileKind::kDoorSys);
}

TEST_F(DoorSysTest, NumberTooBigForItsFieldIsOverflow) {
  struct Row {
    const char* name;
    size_t line;
    std::string text;
  } rows[] = {
      {"node", 4, "32768"},
      {"minutes", 19, "-32769"},
      {"record", 26, "99999999999999999999999"},
      {"security is changed by the sysop, not only carried", 15, "4294967295"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    PutDoorSys({{row.line, row.text}});
    RunTimeFailure failure = FailureOf(ReadDoorSys);
    EXPECT_EQ(failure.error, 6);
    // The reader's location; a failure in the writer carries 9919 instead, as the write tests
    // below expect.
    EXPECT_EQ(failure.location, 30);
  }
}

TEST_F(DoorSysTest, RoundTripChangesOnlyTheMinutesLeft) {
  PutBytes("DOOR.SYS", Sample("door_sys_full.txt"));
  TheCaller().DropFilePath = At("DOOR.SYS");
  ReadDoorSys();
  TheCaller().MinutesLeftNow = 0;
  WriteDoorSys();

  std::vector<std::string> expected = SampleLines("door_sys_full.txt");
  expected[18] = "0";
  EXPECT_EQ(WrittenLines("DOOR.SYS"), expected);
}

// What a BBS got wrong and the call survives: the log is told the line and
// the cause, and no control byte goes back into the file.
TEST_F(DoorSysTest, FaultsTheCallSurvivesAreRemarkedAndNotHandedBack) {
  // The texts with a NUL need an explicit length, since a plain literal would end there:
  // "SPRING\0FIELD" is 6 + 1 + 5 = 12 characters. Length 6 for "JO\0HN" takes in the closing NUL
  // too, so that line holds two and still gets one remark. The escape byte goes, but the printable
  // "[2J" after it stays. ".5" is a number that rounds to 0, so it earns no remark.
  struct Row {
    const char* name;
    std::map<size_t, std::string> lines;
    std::vector<std::string> remarks;
    size_t line;          // a line as written back
    std::string written;
  } rows[] = {
      {"minutes of letters", {{19, "abc"}},
       {"DOOR.SYS line 19 (minutes left) holds no number: \"abc\", read as 0"}, 19, "0"},
      {"minutes of a letter", {{19, " x"}},
       {"DOOR.SYS line 19 (minutes left) holds no number: \"x\", read as 0"}, 19, "0"},
      {"minutes empty", {{19, ""}}, {"DOOR.SYS line 19 (minutes left) holds no number: \"\", read as 0"}, 19, "0"},
      {"NUL in the city", {{11, std::string("SPRING\0FIELD", 12)}},
       {"DOOR.SYS line 11 holds control bytes; they are left out"}, 11, "SPRINGFIELD"},
      {"NULs in the name and a carried line", {{10, std::string("JO\0HN", 6)}, {50, "A\x1b[2Jcaller"}},
       {"DOOR.SYS line 10 holds control bytes; they are left out",
        "DOOR.SYS line 50 holds control bytes; they are left out"},
       50, "A[2Jcaller"},
      {"ordinary lines", {{19, "45"}, {11, "SPRINGFIELD, IL"}}, {}, 19, "45"},
      {"a fraction of a minute", {{19, ".5"}}, {}, 19, "0"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // The writer draws on lines and fields kept in the record, so a row must not inherit those of
    // the row before.
    ResetCallerRecord();
    PutDoorSys(row.lines);
    TheCaller().DropFilePath = At("DOOR.SYS");
    ReadDoorSys();
    EXPECT_EQ(DropFileRemarks(), row.remarks);
    TheCaller().MinutesLeftNow = TheCaller().MinutesLeft;
    WriteDoorSys();
    const std::string file = Contents("DOOR.SYS");
    // The cast matters where char is signed: a byte of 128 or more would be negative there and
    // count as a control byte.
    for (char c : file) EXPECT_FALSE(static_cast<unsigned char>(c) < 32 && c != '\r' && c != '\n');
    const std::vector<std::string> written = WrittenLines("DOOR.SYS");
    ASSERT_GE(written.size(), row.line);
    EXPECT_EQ(written[row.line - 1], row.written);
  }
}

TEST_F(DoorSysTest, WritesOverTheFileFoundIgnoringCase) {
  PutBytes("door.sys", Sample("door_sys_full.txt"));
  std::string upper = At("DOOR.SYS");
  // The directories in the path are upper-cased too, not only the file name.
  for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  TheCaller().DropFilePath = upper;
  ReadDoorSys();
  EXPECT_EQ(TheCaller().UserName, "JOHN Q PUBLIC");
  TheCaller().MinutesLeftNow = 12;
  WriteDoorSys();

  EXPECT_EQ(WrittenLines("door.sys")[18], "12");
  // Where the file system tells case apart, the upper-case name must not exist. Where it does not,
  // the name exists but must be the same file as door.sys.
  EXPECT_FALSE(std::filesystem::exists(At("DOOR.SYS")) &&
               !std::filesystem::equivalent(At("DOOR.SYS"), At("door.sys")));
}

TEST_F(DoorSysTest, ReadsBareLineFeedsAndWritesCrLf) {
  std::vector<std::string> lines = SampleLines("door_sys_full.txt");
  PutBytes("DOOR.SYS", Joined(lines, "\n"));
  TheCaller().DropFilePath = At("DOOR.SYS");
  ReadDoorSys();
  EXPECT_EQ(TheCaller().ComPortName, "COM2:");
  EXPECT_EQ(TheCaller().MessagesLeft, 5);
  TheCaller().MinutesLeftNow = TheCaller().MinutesLeft;
  WriteDoorSys();
  // Compares bytes and not split lines, because the line ends are the point: LF went in, CR LF
  // must come out.
  EXPECT_EQ(Contents("DOOR.SYS"), Joined(lines));
}

TEST_F(DoorSysTest, DirectoryLinesDecideHowManyLinesGoBack) {
  struct Row {
    const char* name;
    std::map<size_t, std::string> lines;
    size_t keep;
    size_t written;
  } rows[] = {
      {"31 lines come back as 32", {}, 31, 32},
      {"32 lines come back as 32", {}, 32, 32},
      {"no directory paths: all 52 lines go back", {{33, ""}, {34, ""}}, 52, 52},
      {"main directory only: all 52 lines go back", {{34, ""}}, 52, 52},
      {"both directories: 52 lines", {}, 52, 52},
      {"lines after the last keep their places", {{33, ""}, {34, ""}}, 0, 54},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    ResetCallerRecord();
    PutDoorSys(row.lines, row.keep);
    ReadDoorSys();
    WriteDoorSys();
    std::vector<std::string> written = WrittenLines("DOOR.SYS");
    EXPECT_EQ(written.size(), row.written);
    if (row.written == 54) {
      EXPECT_EQ(written[52], "EXTRA LINE OF A NEWER BBS");
    }
  }
}

TEST_F(DoorSysTest, UnlimitedCountersGoBackAsWritten) {
  PutDoorSys({{28, "4294967295"}, {30, "-9999999999"}, {46, "4294967295"}, {52, "2147483647"}});
  ReadDoorSys();
  WriteDoorSys();
  std::vector<std::string> written = WrittenLines("DOOR.SYS");
  EXPECT_EQ(written[27], "4294967295");
  EXPECT_EQ(written[29], "-9999999999");
  EXPECT_EQ(written[30], "4294967295");
  EXPECT_EQ(written[45], "4294967295");
  EXPECT_EQ(written[51], "2147483647");
}

TEST_F(DoorSysTest, WriterTakesTheSwitchesAndTimeOfTheCall) {
  PutDoorSys({});
  ReadDoorSys();
  TheCaller().MinutesLeftNow = 0;
  TheCaller().DisplayOn = false;
  TheCaller().PrinterOn = true;
  TheCaller().SecurityLevel = 111;
  WriteDoorSys();
  std::vector<std::string> written = WrittenLines("DOOR.SYS");
  EXPECT_EQ(written[5], "N");
  EXPECT_EQ(written[6], "Y");
  EXPECT_EQ(written[14], "111");
  EXPECT_EQ(written[17], "2700");  // seconds left are not updated
  EXPECT_EQ(written[18], "0");
}

TEST_F(DoorSysTest, FailedWriteKeepsTheOldFileAndReportsTheWriter) {
  PutDoorSys({});
  std::string before = Contents("DOOR.SYS");
  ReadDoorSys();
  TheCaller().MinutesLeftNow = 1;
  // Where the directory stays writable the write would succeed and the checks below would mean
  // nothing, hence the skip.
  if (!MakeDirectoryUnwritable()) GTEST_SKIP() << "cannot make a directory unwritable here";
  RunTimeFailure failure = FailureOf(WriteDoorSys);
  // FailureOf hands the failure back as a value, so this line still runs after the failed write.
  MakeDirectoryWritable();
  EXPECT_NE(failure.error, 0);
  EXPECT_EQ(failure.location, 9919);
  EXPECT_EQ(Contents("DOOR.SYS"), before);
}

TEST_F(DoorSysTest, WriteIntoMissingDirectoryReportsTheWriter) {
  // Nothing was read before this write, so the record carries no lines and the failure comes from
  // the path alone.
  TheCaller().DropFilePath = At("GONE/DOOR.SYS");
  RunTimeFailure failure = FailureOf(WriteDoorSys);
  EXPECT_EQ(failure.error, 76);
  EXPECT_EQ(failure.location, 9919);
}

}  // namespace

}  // namespace klinkum
