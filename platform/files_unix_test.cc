// The file module where only POSIX shows it: names that differ only in case,
// modes, inodes, symbolic links, a second holder in a forked process, a write
// cut short by a size limit.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <string>

#include "platform/failure.h"
#include "platform/files.h"
#include "platform/files_testing.h"

namespace klinkum {

namespace {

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
