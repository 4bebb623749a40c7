/*
 * Runs the GTUSER.BBS reader on small files and checks the fields it leaves in the live caller
 * record. PutGtUser writes the file and points the record at it, then ReadGtUser decodes it. Tests
 * that check the minutes left set the fake clock first, because the reader takes the time since
 * logon off the limit.
 */
#include "dropfiles/caller_global.h"
#include "dropfiles/readers.h"
#include "dropfiles/text_drop_file_testing.h"

namespace klinkum {

namespace {

class GtUserTest : public TextDropFileTest {
 protected:
  void PutGtUser(const std::string& line) {
    PutLines("GTUSER.BBS", {line, "a second line is not read"});
    TheCaller().DropFilePath = At("GTUSER.BBS");
  }
};

// Code, first and last name, an unused field, rate, graphics, last call,
// two limits; logon time at the end.
const char* const kLine = "A John Public X 2400 ANSI 12-21-94 60 45 11:45";

TEST_F(GtUserTest, ReadsFieldsByBlankPositions) {
  SetFakeDateTime(1995, 1, 2, 12, 0, 0);
  PutGtUser(kLine);
  ReadGtUser();
  EXPECT_EQ(TheCaller().DropFileType, DropFileKind::kGtUser);
  // 'A' is 65 and upper-case codes count down from 117: 117 - 65 = 52.
  EXPECT_EQ(TheCaller().SecurityLevel, 52);
  EXPECT_EQ(TheCaller().FirstName, "John");
  EXPECT_EQ(TheCaller().LastName, "Public");
  EXPECT_EQ(TheCaller().UserName, "John Public");
  EXPECT_EQ(TheCaller().BaudRate, "2400");
  EXPECT_TRUE(TheCaller().ColorOn);
  EXPECT_EQ(TheCaller().LastCallDate, "12-21-94");
  EXPECT_EQ(TheCaller().LogonTime, "11:45");
  EXPECT_EQ(TheCaller().LogonMinute, 705);
  // The smaller limit, 45, less the 15 minutes from the 11:45 logon to the fake noon.
  EXPECT_EQ(TheCaller().MinutesLeft, 45 - 15);
  EXPECT_TRUE(TheCaller().DisplayOn);
}

TEST_F(GtUserTest, ConvertsFields) {
  struct Row {
    const char* name;
    std::string line;
    std::function<std::string()> field;
    // Codes: '0' is 48, so 110 - 48 = 62; 'a' is 97, so 123 - 97 = 26. A last name of ";" turns
    // into one blank, which with the joining blank gives "J" and two blanks.
    std::string expected;
  } rows[] = {
      {"digit code", "0 J P X 2400 NG 1-1-95 60 45 11:45", [] { return std::to_string(TheCaller().SecurityLevel); }, "62"},
      {"nine", "9 J P X 2400 NG 1-1-95 60 45 11:45", [] { return std::to_string(TheCaller().SecurityLevel); }, "53"},
      {"upper Z", "Z J P X 2400 NG 1-1-95 60 45 11:45", [] { return std::to_string(TheCaller().SecurityLevel); }, "27"},
      {"lower a", "a J P X 2400 NG 1-1-95 60 45 11:45", [] { return std::to_string(TheCaller().SecurityLevel); }, "26"},
      {"other character", "! J P X 2400 NG 1-1-95 60 45 11:45", [] { return std::to_string(TheCaller().SecurityLevel); },
       "63"},
      {"last name ;", "A J ; X 2400 NG 1-1-95 60 45 11:45", [] { return "[" + TheCaller().UserName + "]"; }, "[J  ]"},
      {"speed and rate", "A J P X 38400,14400 NG 1-1-95 60 45 11:45",
       [] { return TheCaller().PortSpeed + "/" + TheCaller().BaudRate; }, "38400/14400"},
      {"local", "A J P X LOCAL NG 1-1-95 60 45 11:45",
       [] { return TheCaller().BaudRate + std::to_string(int{TheCaller().LocalMode}); }, "LOCAL1"},
      {"no colour", "A J P X 2400 NG 1-1-95 60 45 11:45", [] { return FlagText(TheCaller().ColorOn); }, "0"},
      {"smaller limit counts", "A J P X 2400 NG 1-1-95 20 45 11:45", [] { return std::to_string(TheCaller().MinutesLeft); },
       "5"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // Clears what the row before left, so that a field the reader fails to set cannot pass on an
    // old value.
    ResetCallerRecord();
    SetFakeDateTime(1995, 1, 2, 12, 0, 0);
    PutGtUser(row.line);
    ReadGtUser();
    EXPECT_EQ(row.field(), row.expected);
  }
}

TEST_F(GtUserTest, ElapsedTimeCountsAcrossMidnight) {
  SetFakeDateTime(1995, 1, 3, 0, 10, 0);
  PutGtUser("A J P X 2400 NG 1-1-95 60 45 23:50");
  ReadGtUser();
  // 00:10 is minute 10 and 23:50 is minute 1430; the difference of -1420 is negative, so a day of
  // 1440 is added, which gives 20.
  EXPECT_EQ(TheCaller().MinutesLeft, 45 - 20);
}

TEST_F(GtUserTest, TooFewFieldsIsARunTimeError) {
  // Nine blanks are needed. The last two lines have eight: one lacks the logon time, the other has
  // it run into the second limit.
  for (const char* line : {"", "A", "A J P X 2400 NG 1-1-95", "A J P X 2400 NG 1-1-95 60 45",
                           "A J P X 2400 NG 1-1-95 60 4511:45"}) {
    SCOPED_TRACE(line);
    PutGtUser(line);
    RunTimeFailure failure = FailureOf(ReadGtUser);
    EXPECT_EQ(failure.error, 5);
    EXPECT_EQ(failure.location, 45);
  }
}

TEST_F(GtUserTest, LimitTooBigIsOverflow) {
  // The first limit must fit 16 bits by itself; the smaller second one does not rescue it.
  PutGtUser("A J P X 2400 NG 1-1-95 99999 45 11:45");
  RunTimeFailure failure = FailureOf(ReadGtUser);
  EXPECT_EQ(failure.error, 6);
  EXPECT_EQ(failure.location, 45);
}

}  // namespace

}  // namespace klinkum
