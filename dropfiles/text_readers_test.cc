#include "dropfiles/readers.h"
#include "dropfiles/text_drop_file_testing.h"
#include "dropfiles/writers.h"
#include "platform/local_screen.h"

namespace {

using TextReadersTest = TextDropFileTest;

TEST_F(TextReadersTest, MissingFileIsFileNotFoundAtTheFormatsLocation) {
  struct Row {
    const char* file;
    void (*reader)();
    int16_t type;
    int16_t location;
  } rows[] = {
      {"DOOR.SYS", ReadDoorSys, 3, 30},     {"CALLINFO.BBS", ReadCallInfo, 4, 20},
      {"DORINFO1.DEF", ReadDorInfo, 6, 40}, {"SFDOORS.DAT", ReadSfDoors, 7, 120},
      {"USERINFO.DAT", ReadUserInfo, 8, 75}, {"GTUSER.BBS", ReadGtUser, 9, 45},
      {"TRIBBS.SYS", ReadTriBbs, 10, 73},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.file);
    ResetCallerRecord();
    ResetFakePlatform();
    Caller.DropFilePath = At(row.file);
    RunTimeFailure failure = FailureOf(row.reader);
    EXPECT_EQ(failure.error, 53);
    EXPECT_EQ(failure.location, row.location);
    EXPECT_EQ(Caller.DropFileType, static_cast<DropFileKind>(row.type));
    bool shown = false;
    for (int16_t screenRow = 1; screenRow <= 25; screenRow++)
      shown |= LocalScreenRowText(screenRow).find("Error reading System File!!") != std::string::npos;
    EXPECT_TRUE(shown);
  }
}

TEST_F(TextReadersTest, EmptyFileGivesAnEmptyRecordOfTheFormat) {
  struct Row {
    const char* file;
    void (*reader)();
  } rows[] = {{"DOOR.SYS", ReadDoorSys},       {"CALLINFO.BBS", ReadCallInfo}, {"DORINFO1.DEF", ReadDorInfo},
              {"SFDOORS.DAT", ReadSfDoors},    {"USERINFO.DAT", ReadUserInfo}, {"TRIBBS.SYS", ReadTriBbs}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.file);
    ResetCallerRecord();
    PutBytes(row.file, "");
    Caller.DropFilePath = At(row.file);
    row.reader();
    EXPECT_EQ(Caller.UserName.find_first_not_of(' '), std::string::npos);
    EXPECT_EQ(Caller.MinutesLeft, 0);
    EXPECT_EQ(Caller.SecurityLevel, 0);
  }
}

// BBS software writes all ones for "no limit" in its 32-bit counters; the
// lines the door only carries must go back as written, each in its place.
TEST_F(TextReadersTest, UnlimitedCountersGoBackAsWrittenInEveryFormat) {
  struct Row {
    const char* file;
    const char* sample;
    void (*reader)();
    void (*writer)();
    std::vector<size_t> lines;
  } rows[] = {
      {"DOOR.SYS", "door_sys_full.txt", ReadDoorSys, WriteDoorSys, {28, 29, 30, 31, 46, 47, 48, 49, 52}},
      {"CALLINFO.BBS", "call_info_full.txt", ReadCallInfo, WriteCallInfo, {13, 14, 15, 16, 25, 26}},
      {"SFDOORS.DAT", "sf_doors_full.txt", ReadSfDoors, WriteSfDoors,
       {8, 12, 13, 15, 16, 25, 26, 27, 28, 29, 30}},
      {"USERINFO.DAT", "user_info_full.txt", ReadUserInfo, WriteUserInfo, {17, 18}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.file);
    ResetCallerRecord();
    std::map<size_t, std::string> unlimited;
    for (size_t line : row.lines) unlimited[line] = "4294967295";
    PutSample(row.file, row.sample, unlimited);
    std::vector<std::string> before = WrittenLines(row.file);
    row.reader();
    row.writer();
    std::vector<std::string> after = WrittenLines(row.file);
    ASSERT_EQ(after.size(), before.size());
    for (size_t line : row.lines) EXPECT_EQ(after[line - 1], "4294967295") << "line " << line;
  }
}

}  // namespace
