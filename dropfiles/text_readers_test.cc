/*
 * Runs the same checks over tables of drop-file formats: a missing file, a file cut short, bare CR
 * line ends and counters holding all ones. A row names a file and its reader, with a sample or
 * writer where the check needs one. Readers and writers take no arguments and work on the global
 * caller record, finding their file through DropFilePath, so each pass starts with
 * ResetCallerRecord. GTUSER.BBS appears only in the missing-file table.
 */
#include "dropfiles/caller_global.h"
#include "dropfiles/readers.h"
#include "dropfiles/text_fields.h"
#include "dropfiles/text_drop_file_testing.h"
#include "dropfiles/writers.h"
#include "platform/local_screen.h"

namespace klinkum {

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
    // The path names a file that was not put there, so the reader fails with error 53, file not
    // found.
    TheCaller().DropFilePath = At(row.file);
    RunTimeFailure failure = FailureOf(row.reader);
    EXPECT_EQ(failure.error, 53);
    EXPECT_EQ(failure.location, row.location);
    // The type must be set although nothing could be read, so a reader has to record it before it
    // gives up on the file.
    EXPECT_EQ(TheCaller().DropFileType, static_cast<DropFileKind>(row.type));
    // Start-up shows the message (StartDoorTest); the reader draws nothing.
    for (int16_t screenRow = 1; screenRow <= 25; screenRow++)
      EXPECT_EQ(LocalScreenRowText(screenRow), std::string(80, ' '));
  }
}

// A file too short to hold the caller's name and time describes no caller:
// Input Past End at the format's location, with what it lacks. One line
// more and the file is read.
TEST_F(TextReadersTest, FileTooShortForTheCallerIsADropFileError) {
  struct Row {
    const char* file;
    const char* sample;
    void (*reader)();
    size_t fewest;
    int16_t location;
  } rows[] = {{"DOOR.SYS", "door_sys_full.txt", ReadDoorSys, 19, 30},
              {"CALLINFO.BBS", "call_info_full.txt", ReadCallInfo, 5, 20},
              {"DORINFO1.DEF", "dor_info_full.txt", ReadDorInfo, 12, 40},
              {"SFDOORS.DAT", "sf_doors_full.txt", ReadSfDoors, 7, 120},
              {"USERINFO.DAT", "user_info_full.txt", ReadUserInfo, 8, 75},
              {"TRIBBS.SYS", "tri_bbs_full.txt", ReadTriBbs, 7, 73}};
  for (const Row& row : rows) {
    // For DOOR.SYS this tries 0, 1, 18 and 19 lines: the first three must fail and the last must
    // read. The count of 1 also covers the singular "line" in the message.
    for (size_t kept : {size_t{0}, size_t{1}, row.fewest - 1, row.fewest}) {
      SCOPED_TRACE(std::string(row.file) + ", " + std::to_string(kept) + " lines");
      ResetCallerRecord();
      // An empty file needs its own path: a keep count of 0 handed to PutSample stands for the
      // whole sample, not for no lines. PutBytes leaves DropFilePath alone, so it is set by hand
      // here.
      if (kept == 0) {
        PutBytes(row.file, "");
        TheCaller().DropFilePath = At(row.file);
      } else {
        PutSample(row.file, row.sample, {}, kept);
      }
      const RunTimeFailure failure = FailureOf(row.reader);
      // FailureOf gives error 0 when the reader did not throw, and a good read must leave no
      // problem text behind.
      if (kept == row.fewest) {
        EXPECT_EQ(failure.error, 0);
        EXPECT_EQ(DropFileProblem(), "");
        continue;
      }
      EXPECT_EQ(failure.error, 62);
      EXPECT_EQ(failure.location, row.location);
      // For DOOR.SYS with 18 lines the text is "DOOR.SYS has 18 lines; a caller's name and time
      // need 19". DORINFO1.DEF is reported under its general name, with x for the digit. Wrapping
      // one side in std::string makes the comparison look at the text and not at the pointers.
      EXPECT_EQ(DropFileProblem(), std::string(row.file == std::string("DORINFO1.DEF") ? "DORINFOx.DEF" : row.file) +
                                       " has " + std::to_string(kept) + (kept == 1 ? " line" : " lines") +
                                       "; a caller's name and time need " + std::to_string(row.fewest));
    }
  }
}

// CR alone ends a line as CR LF and LF do: a file written with CR ends
// reads as the same file with CR LF.
TEST_F(TextReadersTest, CarriageReturnsAloneEndLines) {
  struct Row {
    const char* file;
    const char* sample;
    void (*reader)();
  } rows[] = {{"DOOR.SYS", "door_sys_full.txt", ReadDoorSys},
              {"CALLINFO.BBS", "call_info_full.txt", ReadCallInfo},
              {"DORINFO1.DEF", "dor_info_full.txt", ReadDorInfo},
              {"SFDOORS.DAT", "sf_doors_full.txt", ReadSfDoors},
              {"USERINFO.DAT", "user_info_full.txt", ReadUserInfo},
              {"TRIBBS.SYS", "tri_bbs_full.txt", ReadTriBbs}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.file);
    std::vector<std::string> read[2];
    std::string names[2];
    int16_t minutes[2] = {};
    // Pass 0 writes CR LF and pass 1 writes CR alone; the pass number is also the index under
    // which the results are kept for comparison.
    for (int crOnly = 0; crOnly < 2; ++crOnly) {
      ResetCallerRecord();
      std::string bytes;
      for (const std::string& line : SampleLines(row.sample)) bytes += line + (crOnly ? "\r" : "\r\n");
      PutBytes(row.file, bytes);
      TheCaller().DropFilePath = At(row.file);
      row.reader();
      read[crOnly] = TheCaller().DropFileLines;
      names[crOnly] = TheCaller().UserName;
      minutes[crOnly] = TheCaller().MinutesLeft;
    }
    EXPECT_EQ(read[1], read[0]);
    EXPECT_EQ(names[1], names[0]);
    EXPECT_EQ(minutes[1], minutes[0]);
    // Without this, two reads that both found nothing would count as equal.
    EXPECT_GT(minutes[0], 0);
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
    // 4294967295 is above the signed 32-bit limit of 2147483647. A writer that rebuilt the line
    // from a stored number would hand back something else, so the text itself has to survive.
    for (size_t line : row.lines) unlimited[line] = "4294967295";
    PutSample(row.file, row.sample, unlimited);
    // Taken before the reader and writer run, because the writer replaces this same file.
    std::vector<std::string> before = WrittenLines(row.file);
    row.reader();
    row.writer();
    std::vector<std::string> after = WrittenLines(row.file);
    // A shorter file must stop the test here, since the loop below indexes by line number.
    ASSERT_EQ(after.size(), before.size());
    for (size_t line : row.lines) EXPECT_EQ(after[line - 1], "4294967295") << "line " << line;
  }
}

}  // namespace

}  // namespace klinkum
