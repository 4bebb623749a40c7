#include "dropfiles/readers.h"
#include "dropfiles/text_drop_file_testing.h"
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
    EXPECT_EQ(Caller.DropFileType, row.type);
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

}  // namespace
