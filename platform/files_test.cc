/*
 * Runs the DOS-style file calls on real files and checks results, bytes on disk and failure
 * numbers. Many tests create a name in one letter case and reach it in another, so ResolvePath is
 * exercised along with the call under test. Calls that return a status are compared with DOS
 * codes, while those that throw go through ErrorOf. The date tests share the found-file record,
 * which outlives a single search and changes only when one succeeds.
 */
#include "platform/files.h"

#include <gtest/gtest.h>
#include <utime.h>

#include <ctime>
#include <string>
#include <vector>

#include "platform/file_calls.h"
#include "platform/files_testing.h"

namespace klinkum {

namespace {

TEST_F(FilesTest, NewFileGoesIntoDifferentlyCasedDirectory) {
  mkdir(At("Door").c_str(), 0755);
  // DOOR resolves to the existing Door, but PHAND.ERR matches nothing and is created as spelled.
  // The second append then finds that file through its lower-case name, so both lines land in one
  // file.
  AppendToFile(Dir + "\\DOOR\\PHAND.ERR", "line\r\n");
  AppendToFile(Dir + "\\door\\phand.err", "more\r\n");
  EXPECT_EQ(Contents("Door/PHAND.ERR"), "line\r\nmore\r\n");
}

TEST_F(FilesTest, FileExistsOnlyForReadableFiles) {
  Put("Score.Bul", "x");
  Put("ReadOnly.Txt", "x");
  chmod(At("ReadOnly.Txt").c_str(), 0444);
  mkdir(At("Sub").c_str(), 0755);
  EXPECT_TRUE(FileExists(Dir + "/SCORE.BUL"));
  EXPECT_TRUE(FileExists(At("ReadOnly.Txt")));
  EXPECT_FALSE(FileExists(At("Sub")));
  EXPECT_FALSE(FileExists(At("missing")));
  EXPECT_FALSE(FileExists(""));
  chmod(At("ReadOnly.Txt").c_str(), 0644);  // Windows removes no read-only file
}

TEST_F(FilesTest, DeleteFileReportsDosStatus) {
  Put("Klinkum.BLT", "x");
  int16_t status = -1;
  status = DeleteFile(Dir + "/KLINKUM.BLT");
  EXPECT_EQ(status, 0);
  EXPECT_EQ(access(At("Klinkum.BLT").c_str(), F_OK), -1);

  Put("Other", "x");
  // The directory is still there, so a missing name gives 2; below the missing NoDir the same
  // errno becomes 3.
  status = DeleteFile(At("Klinkum.BLT"));
  EXPECT_EQ(status, 2);
  EXPECT_EQ(Contents("Other"), "x");
  status = DeleteFile("");
  EXPECT_EQ(status, 2);
  status = DeleteFile(At("NoDir/File"));
  EXPECT_EQ(status, 3);
}

TEST_F(FilesTest, FindFirstFileGivesLocalModificationDate) {
  Put("Klinkum.Bul", "x");
  struct tm local = {};
  local.tm_year = 95;
  local.tm_mon = 2;
  local.tm_mday = 7;
  local.tm_hour = 12;
  // Lets mktime work out whether summer time applies, so the local date survives the round trip.
  local.tm_isdst = -1;
  struct utimbuf times = {mktime(&local), mktime(&local)};
  ASSERT_EQ(utime(At("Klinkum.Bul").c_str(), &times), 0);

  EXPECT_EQ(FindFirstFile(Dir + "/KLINKUM.BUL", 0), 0);
  // The date is packed as 15 * 512 + 3 * 32 + 7 = 7783 and unpacked again; tm_mon 2 is March.
  const FileDate date = FoundFileDate();
  EXPECT_EQ(date.month, 3);
  EXPECT_EQ(date.day, 7);
  EXPECT_EQ(date.year, 1995);

  // A failed search leaves the record as it was.
  EXPECT_EQ(FindFirstFile(Dir + "/NONE.BUL", 0), 2);
  EXPECT_EQ(FoundFileDate().year, 1995);
}

TEST_F(FilesTest, FoundFileDateIsZeroBeforeAnySuccess) {
  // Needs a cleared record: a success earlier in the same process would still show its date here.
  FindFirstFile(At("missing.bul"), 0);
  const FileDate date = FoundFileDate();
  EXPECT_EQ(date.month, 0);
  EXPECT_EQ(date.day, 0);
  EXPECT_EQ(date.year, 1980);
}

TEST_F(FilesTest, FindFirstFileMatchesWildcardsAndAttributes) {
  Put("Klinkum.Bul", "x");
  Put("README", "x");
  Put(".hidden", "x");
  mkdir(At("Subdir.Bul").c_str(), 0755);
  // A pattern with wildcards that finds nothing gives 18, a plain name 2. README has no dot, so
  // READ*.* matches only after its final ".*" is cut off.
  struct Row {
    const char* name;
    std::string pattern;
    int16_t attribute;
    int16_t status;
  } rows[] = {
      {"star extension", Dir + "/*.BUL", 0, 0},
      {"question marks", Dir + "/K??NKUM.b?l", 0, 0},
      {"no match", Dir + "/*.TXT", 0, 18},
      {"star dot star takes names without dot", Dir + "/READ*.*", 0, 0},
      {"directories only with attribute 16", Dir + "/SUBDIR.*", 0, 18},
      {"directory found with 16", Dir + "/SUBDIR.*", 16, 0},
      {"dot file is hidden", Dir + "/.HID*", 0, 18},
      {"dot file with attribute 2", Dir + "/.HID*", 2, 0},
      {"missing directory", Dir + "/nodir/*.*", 0, 3},
      {"empty pattern", "", 0, 2},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    int16_t status = -1;
    status = FindFirstFile(row.pattern, row.attribute);
    EXPECT_EQ(status, row.status);
  }
}

TEST_F(FilesTest, ReadTextLinesSplitsDosAndUnixLines) {
  // One 0x1A is dropped if it is the very last byte, before splitting; otherwise it would count as
  // an unfinished last line.
  struct Row {
    const char* name;
    std::string bytes;
    std::vector<std::string> lines;
  } rows[] = {
      {"CR LF", "one\r\ntwo\r\n", {"one", "two"}},
      {"bare LF", "one\ntwo\n", {"one", "two"}},
      {"last line without end", "one\r\ntwo", {"one", "two"}},
      {"empty lines kept", "\r\n\r\nx\r\n", {"", "", "x"}},
      {"end-of-file mark", "one\r\n\x1A", {"one"}},
      {"CR inside a line stays", "a\rb\r\n", {"a\rb"}},
      {"empty file", "", {}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    Put("text", row.bytes);
    EXPECT_EQ(ReadTextLines(At("text")), row.lines);
  }
}

TEST_F(FilesTest, FailuresCarryErrorTrapNumbers) {
  Put("file", "x");
  EXPECT_EQ(ErrorOf([&] { ReadTextLines(At("missing")); }), 53);
  EXPECT_EQ(ErrorOf([&] { ReadWholeFile(At("nodir/missing")); }), 76);
  EXPECT_EQ(ErrorOf([&] { FileLength(At("missing")); }), 53);
  EXPECT_EQ(ErrorOf([&] { WriteFileBytes(At("missing"), 0, "x"); }), 53);
  EXPECT_EQ(ErrorOf([&] { ReplaceFile(At("nodir/new"), "x"); }), 76);
  // The parent exists but is a regular file, which also counts as path not found.
  EXPECT_EQ(ErrorOf([&] { AppendToFile(At("file/below"), "x"); }), 76);
}

TEST_F(FilesTest, RecordsAreReadAndWrittenInPlace) {
  Put("Users", "AAAABBBBCCCC");
  struct stat before;
  stat(At("Users").c_str(), &before);
  WriteFileBytes(Dir + "/USERS", 4, "bbbb");
  EXPECT_EQ(Contents("Users"), "AAAAbbbbCCCC");
  struct stat after;
  stat(At("Users").c_str(), &after);
  // An unchanged inode shows the write went into the existing file, so programs holding it open
  // see the new record.
  EXPECT_EQ(after.st_ino, before.st_ino);
  EXPECT_EQ(ReadFileBytes(At("Users"), 8, 4), "CCCC");
  // Only 2 of the 12 bytes remain from offset 10; starting past the end gives an empty string, not
  // a failure.
  EXPECT_EQ(ReadFileBytes(At("Users"), 10, 4), "CC");
  EXPECT_EQ(ReadFileBytes(At("Users"), 20, 4), "");
  EXPECT_EQ(FileLength(At("users")), 12);
}

TEST_F(FilesTest, TryLockFileNeverWaitsForAnotherHolder) {
  // flock locks belong to the open file, not the process, so a second open here competes as
  // another program would.
  int other = open(At("Klinkum.Lck").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
  ASSERT_EQ(flock(other, LOCK_EX | LOCK_NB), 0);
  EXPECT_EQ(TryLockFile(Dir + "/KLINKUM.LCK"), -1);
  close(other);
  int handle = TryLockFile(Dir + "/KLINKUM.LCK");
  ASSERT_GE(handle, 0);
  other = open(At("Klinkum.Lck").c_str(), O_RDWR | O_CLOEXEC);
  EXPECT_NE(flock(other, LOCK_EX | LOCK_NB), 0);
  UnlockFile(handle);
  EXPECT_EQ(flock(other, LOCK_EX | LOCK_NB), 0);
  close(other);
  // A file that cannot be opened raises; -1 is kept for a lock somebody else holds.
  EXPECT_EQ(ErrorOf([&] { TryLockFile(At("nodir/Klinkum.Lck")); }), 76);
}

}  // namespace

}  // namespace klinkum
