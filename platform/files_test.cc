#include "platform/files.h"

#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <utime.h>

#include <csignal>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <functional>

#include "platform/failure.h"

namespace klinkum {

namespace {

class FilesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetFoundFileRecord();
    char pattern[] = "/tmp/klinkum-files-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    Dir = pattern;
  }
  void TearDown() override { std::system(("rm -rf '" + Dir + "'").c_str()); }

  std::string At(const std::string& name) const { return Dir + "/" + name; }

  void Put(const std::string& name, const std::string& bytes) const {
    std::ofstream(At(name), std::ios::binary) << bytes;
  }

  std::string Contents(const std::string& name) const {
    std::ifstream in(At(name), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }

  int16_t ErrorOf(const std::function<void()>& step) const {
    try {
      step();
    } catch (const RunTimeFailure& failure) {
      EXPECT_EQ(failure.location, kNoLocation);
      return failure.error;
    }
    return 0;
  }

  std::string Dir;
};

TEST_F(FilesTest, ResolvePathMatchesExistingComponentsIgnoringCase) {
  mkdir(At("Pcb").c_str(), 0755);
  Put("Pcb/Klinkum.BLT", "x");
  Put("exact.txt", "x");
  Put("EXACT.TXT", "y");
  struct Row {
    const char* name;
    std::string dos;
    std::string expected;
  } rows[] = {
      {"differently cased file", Dir + "/PCB/KLINKUM.BLT", At("Pcb/Klinkum.BLT")},
      {"backslashes and drive", "C:" + Dir + "\\pcb\\klinkum.blt", At("Pcb/Klinkum.BLT")},
      {"new file keeps its name", Dir + "/PCB/New.Txt", At("Pcb/New.Txt")},
      {"below a missing directory", Dir + "/Gone/Sub/A.B", At("Gone/Sub/A.B")},
      {"exact name wins", Dir + "/EXACT.TXT", At("EXACT.TXT")},
      {"cut at a zero byte", Dir + "/Pcb" + std::string(1, '\0') + "/x", At("Pcb")},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(ResolvePath(row.dos), row.expected);
  }
  std::string longName = Dir + "/" + std::string(100, 'a');
  EXPECT_EQ(ResolvePath(longName), longName.substr(0, 79));
}

TEST_F(FilesTest, NewFileGoesIntoDifferentlyCasedDirectory) {
  mkdir(At("Door").c_str(), 0755);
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
}

TEST_F(FilesTest, DeleteFileReportsDosStatus) {
  Put("Klinkum.BLT", "x");
  int16_t status = -1;
  status = DeleteFile(Dir + "/KLINKUM.BLT");
  EXPECT_EQ(status, 0);
  EXPECT_EQ(access(At("Klinkum.BLT").c_str(), F_OK), -1);

  Put("Other", "x");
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
  local.tm_isdst = -1;
  struct utimbuf times = {mktime(&local), mktime(&local)};
  ASSERT_EQ(utime(At("Klinkum.Bul").c_str(), &times), 0);

  EXPECT_EQ(FindFirstFile(Dir + "/KLINKUM.BUL", 0), 0);
  const FileDate date = FoundFileDate();
  EXPECT_EQ(date.month, 3);
  EXPECT_EQ(date.day, 7);
  EXPECT_EQ(date.year, 1995);

  // A failed search leaves the record as it was.
  EXPECT_EQ(FindFirstFile(Dir + "/NONE.BUL", 0), 2);
  EXPECT_EQ(FoundFileDate().year, 1995);
}

TEST_F(FilesTest, FoundFileDateIsZeroBeforeAnySuccess) {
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
  EXPECT_EQ(ErrorOf([&] { AppendToFile(At("file/below"), "x"); }), 76);
}

TEST_F(FilesTest, ReplaceFileSwapsWholeFileAndKeepsPermissions) {
  Put("Klinkum.Bul", "old contents");
  chmod(At("Klinkum.Bul").c_str(), 0640);
  struct stat before;
  stat(At("Klinkum.Bul").c_str(), &before);

  ReplaceFile(Dir + "/KLINKUM.BUL", "new");
  EXPECT_EQ(Contents("Klinkum.Bul"), "new");
  struct stat after;
  stat(At("Klinkum.Bul").c_str(), &after);
  EXPECT_EQ(after.st_mode & 07777, 0640u);
  // A new inode: a reader holding the old file keeps reading the old bytes.
  EXPECT_NE(after.st_ino, before.st_ino);

  ReplaceFile(At("Fresh.Blt"), "made");
  EXPECT_EQ(Contents("Fresh.Blt"), "made");
  // Nothing is left behind in the directory.
  int16_t status = -1;
  status = FindFirstFile(Dir + "/.*", 2);
  EXPECT_EQ(status, 18);
}

TEST_F(FilesTest, ReplaceFileKeepsOldFileWhenItCannotWrite) {
  Put("Score", "old");
  pid_t child = fork();
  if (child == 0) {
    // A file-size limit makes the write fail half-way, for root as well.
    signal(SIGXFSZ, SIG_IGN);
    struct rlimit limit = {4, 4};
    setrlimit(RLIMIT_FSIZE, &limit);
    try {
      ReplaceFile(Dir + "/SCORE", std::string(100, 'n'));
    } catch (const RunTimeFailure& failure) {
      _exit(failure.error == 61 ? 0 : 2);  // Disk Full
    }
    _exit(1);
  }
  int result = -1;
  waitpid(child, &result, 0);
  EXPECT_EQ(WEXITSTATUS(result), 0);
  EXPECT_EQ(Contents("Score"), "old");
  int16_t status = -1;
  status = FindFirstFile(Dir + "/.*", 2);
  EXPECT_EQ(status, 18) << "temporary file left behind";
}

TEST_F(FilesTest, RecordsAreReadAndWrittenInPlace) {
  Put("Users", "AAAABBBBCCCC");
  struct stat before;
  stat(At("Users").c_str(), &before);
  WriteFileBytes(Dir + "/USERS", 4, "bbbb");
  EXPECT_EQ(Contents("Users"), "AAAAbbbbCCCC");
  struct stat after;
  stat(At("Users").c_str(), &after);
  EXPECT_EQ(after.st_ino, before.st_ino);
  EXPECT_EQ(ReadFileBytes(At("Users"), 8, 4), "CCCC");
  EXPECT_EQ(ReadFileBytes(At("Users"), 10, 4), "CC");
  EXPECT_EQ(ReadFileBytes(At("Users"), 20, 4), "");
  EXPECT_EQ(FileLength(At("users")), 12);
}

TEST_F(FilesTest, LockFileExcludesOtherHolders) {
  int handle = LockFile(At("Klinkum.Lck"));
  pid_t child = fork();
  if (child == 0) {
    // A second holder must not get the lock while the first has it.
    int fd = open(At("Klinkum.Lck").c_str(), O_RDWR);
    _exit(flock(fd, LOCK_EX | LOCK_NB) == 0 ? 1 : 0);
  }
  int result = -1;
  waitpid(child, &result, 0);
  EXPECT_EQ(WEXITSTATUS(result), 0);
  UnlockFile(handle);
  int fd = open(At("Klinkum.Lck").c_str(), O_RDWR);
  EXPECT_EQ(flock(fd, LOCK_EX | LOCK_NB), 0);
  close(fd);
}

TEST_F(FilesTest, TryLockFileNeverWaitsForAnotherHolder) {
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
  EXPECT_EQ(ErrorOf([&] { TryLockFile(At("nodir/Klinkum.Lck")); }), 76);
}

// A replacement cut short leaves "." + name + "." + six characters; through a
// link the temporary file sits beside the file the link names.
TEST_F(FilesTest, RemoveTemporaryCopiesTakesOnlyThoseOfTheFile) {
  mkdir(At("real").c_str(), 0777);
  Put("real/Target.Blt", "x");
  ASSERT_EQ(symlink(At("real/Target.Blt").c_str(), At("Link.Blt").c_str()), 0);
  for (const char* name : {".Score.Bul.aB3dE9", ".SCORE.BUL.000000", "real/.Target.Blt.zzzzzz",
                           ".Score.Bul.short", ".Score.Bul.ab-de9", ".Score.Bulx.abcdef",
                           "Score.Bul.abcdef", ".Other.Bul.abcdef", ".Link.Blt.abcdef"})
    Put(name, "");
  EXPECT_EQ(RemoveTemporaryCopies(At("Score.Bul")), 2);
  EXPECT_EQ(RemoveTemporaryCopies(At("Link.Blt")), 1);
  EXPECT_EQ(RemoveTemporaryCopies(At("Score.Bul")), 0);
  for (const char* name : {".Score.Bul.short", ".Score.Bul.ab-de9", ".Score.Bulx.abcdef",
                           "Score.Bul.abcdef", ".Other.Bul.abcdef", ".Link.Blt.abcdef"}) {
    SCOPED_TRACE(name);
    EXPECT_EQ(access(At(name).c_str(), F_OK), 0);
  }
}

}  // namespace

}  // namespace klinkum
