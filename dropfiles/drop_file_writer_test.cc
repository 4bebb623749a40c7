#include "dropfiles/text_drop_file_testing.h"
#include "dropfiles/writers.h"
#include "platform/local_screen.h"

namespace {

using WriteDropFileTest = TextDropFileTest;

TEST_F(WriteDropFileTest, RunsTheWriterOfTheTypeRead) {
  struct Row {
    int16_t type;
    const char* file;
    size_t lines;
  } rows[] = {{3, "DOOR.SYS", 32}, {4, "CALLINFO.BBS", 36}, {6, "DORINFO1.DEF", 12},
              {7, "SFDOORS.DAT", 32}, {8, "USERINFO.DAT", 19}, {10, "TRIBBS.SYS", 18}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.file);
    ResetCallerRecord();
    Caller.DropFileType = row.type;
    Caller.DropFilePath = At(row.file);
    WriteDropFile();
    EXPECT_EQ(WrittenLines(row.file).size(), row.lines);
  }
}

TEST_F(WriteDropFileTest, TypesWithoutWriterWriteNothing) {
  for (int16_t type : {5, 9}) {
    SCOPED_TRACE(type);
    Caller.DropFileType = type;
    Caller.DropFilePath = At("GTUSER.BBS");
    WriteDropFile();
    EXPECT_TRUE(std::filesystem::is_empty(Dir));
    EXPECT_EQ(Clock.WaitedMillis, 0);
  }
}

TEST_F(WriteDropFileTest, UnknownTypeShowsTheBannerAndWritesNothing) {
  for (int16_t type : {0, 11, -1}) {
    SCOPED_TRACE(type);
    ResetFakePlatform();
    Caller.DropFileType = type;
    Caller.DropFilePath = At("DOOR.SYS");
    WriteDropFile();
    EXPECT_EQ(LocalScreenRowText(20).substr(19, 27), "Error writing System File!!");
    EXPECT_GE(Clock.WaitedMillis, 3900);
    EXPECT_LE(Clock.WaitedMillis, 4100);
    EXPECT_TRUE(std::filesystem::is_empty(Dir));
  }
}

}  // namespace
