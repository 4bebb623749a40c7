/*
 * Checks how HandBackDropFile picks a writer from DropFileType: types with a writer give a file of
 * the expected length, two types write nothing, and unknown ones show an error on the local screen
 * for about four seconds. The last test reads each text format from a file whose name differs in
 * case from the path, and expects the sample back byte for byte.
 */
#include <cctype>
#include <filesystem>
#include <string>

#include "door/end_call.h"
#include "dropfiles/caller_global.h"
#include "dropfiles/drop_file_writer_testing.h"
#include "dropfiles/formats.h"
#include "dropfiles/writers.h"
#include "platform/local_screen.h"

namespace klinkum {

namespace {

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
    TheCaller().DropFileType = static_cast<DropFileKind>(row.type);
    TheCaller().DropFilePath = At(row.file);
    HandBackDropFile();
    EXPECT_EQ(WrittenLines(row.file).size(), row.lines);
  }
}

TEST_F(WriteDropFileTest, TypesWithoutWriterWriteNothing) {
  for (int16_t type : {5, 9}) {
    SCOPED_TRACE(type);
    TheCaller().DropFileType = static_cast<DropFileKind>(type);
    TheCaller().DropFilePath = At("GTUSER.BBS");
    HandBackDropFile();
    EXPECT_TRUE(std::filesystem::is_empty(Dir));
    // No wait means the error banner, which holds for about 4 seconds, was not shown.
    EXPECT_EQ(Clock.WaitedMillis, 0);
  }
}

TEST_F(WriteDropFileTest, UnknownTypeShowsTheBannerAndWritesNothing) {
  for (int16_t type : {0, 12, -1}) {
    SCOPED_TRACE(type);
    // Starts the clock's count again; added up, two banners of about 4000 ms would pass the 4100
    // limit.
    ResetFakePlatform();
    TheCaller().DropFileType = static_cast<DropFileKind>(type);
    TheCaller().DropFilePath = At("DOOR.SYS");
    HandBackDropFile();
    EXPECT_EQ(LocalScreenRowText(20).substr(19, 27), "Error writing System File!!");
    EXPECT_GE(Clock.WaitedMillis, 3900);
    EXPECT_LE(Clock.WaitedMillis, 4100);
    EXPECT_TRUE(std::filesystem::is_empty(Dir));
  }
}

std::string LowerCase(std::string text) {
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

TEST_F(WriteDropFileTest, BareLineFeedsAndAnyCaseComeBackAsCrLfIntoTheSameFile) {
  for (const TextFormat& format : kTextFormats) {
    SCOPED_TRACE(format.file);
    std::string name = "node/" + LowerCase(format.file);
    ReadInFreshNode(format, name, Joined(SampleLines(format.sample), "\n"), "NODE/" + std::string(format.file));
    // The time written equals the time read, so the file can match the sample exactly.
    TheCaller().MinutesLeftNow = TheCaller().MinutesLeft;
    HandBackDropFile();
    EXPECT_EQ(Contents(name), Sample(format.sample));
    // One entry: the writer found the lower-case file and made no second under the upper-case
    // path.
    EXPECT_EQ(NodeEntries(), 1);
  }
}

}  // namespace

}  // namespace klinkum
