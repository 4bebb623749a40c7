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
#include <filesystem>
#include <functional>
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

std::string Reported;  // what the file layer refused, one line each
void Report(const std::string& what) { Reported += what + "\n"; }

// Every routine that opens a name, on the POSIX path `path`.
struct Opening {
  const char* name;
  std::function<void(const std::string&)> open;
};

const Opening kOpenings[] = {
    {"ReadWholeFile", [](const std::string& p) { ReadWholeFile(p); }},
    {"ReadTextLines", [](const std::string& p) { ReadTextLines(p); }},
    {"FileLength", [](const std::string& p) { FileLength(p); }},
    {"ReadFileBytes", [](const std::string& p) { ReadFileBytes(p, 0, 1); }},
    {"WriteFileBytes", [](const std::string& p) { WriteFileBytes(p, 0, "x"); }},
    {"ReplaceFile", [](const std::string& p) { ReplaceFile(p, "x"); }},
    {"AppendToFile", [](const std::string& p) { AppendToFile(p, "x"); }},
    {"LockFile", [](const std::string& p) { UnlockFile(LockFile(p)); }},
    {"TryLockFile", [](const std::string& p) { UnlockFile(TryLockFile(p)); }},
};

// A FIFO nobody writes would hold an open for good; a directory is no file.
TEST_F(FilesTest, EveryOpeningRefusesWhatIsNoRegularFileWithoutWaiting) {
  ASSERT_EQ(mkfifo(At("fifo").c_str(), 0666), 0);
  ASSERT_EQ(mkdir(At("dir").c_str(), 0777), 0);
  SetRefusalReporter(Report);
  for (const Opening& opening : kOpenings) {
    for (const char* name : {"fifo", "dir"}) {
      SCOPED_TRACE(std::string(opening.name) + " " + name);
      Reported.clear();
      EXPECT_EQ(ErrorOf([&] { opening.open(At(name)); }), 75);
      EXPECT_EQ(Reported, At(name) + " refused: not a regular file\n");
    }
  }
  SetRefusalReporter(nullptr);
  struct stat info;
  ASSERT_EQ(lstat(At("fifo").c_str(), &info), 0);
  EXPECT_TRUE(S_ISFIFO(info.st_mode));
}

// The door user's own link is the sysop's: followed. Another user's, at the
// file or as the directory it is in, is refused and its target untouched.
TEST_F(FilesTest, OnlyTheDoorUsersOwnLinksAreFollowed) {
  mkdir(At("real").c_str(), 0777);
  Put("real/Target", "kept");
  ASSERT_EQ(symlink(At("real/Target").c_str(), At("Own").c_str()), 0);
  ASSERT_EQ(symlink(At("real").c_str(), At("OwnBox").c_str()), 0);
  EXPECT_EQ(ReadWholeFile(At("Own")), "kept");
  ReplaceFile(At("Own"), "new");
  EXPECT_EQ(Contents("real/Target"), "new");
  ReplaceFile(At("OwnBox/Other"), "boxed");
  EXPECT_EQ(Contents("real/Other"), "boxed");
  Put("real/Target", "kept");

  if (geteuid() != 0) GTEST_SKIP() << "needs root to leave a link of another user";
  ASSERT_EQ(symlink(At("real/Target").c_str(), At("Foreign").c_str()), 0);
  ASSERT_EQ(symlink(At("real").c_str(), At("Box").c_str()), 0);
  for (const char* link : {"Foreign", "Box"}) ASSERT_EQ(lchown(At(link).c_str(), 65534, 65534), 0);
  SetRefusalReporter(Report);
  for (const Opening& opening : kOpenings) {
    for (const char* name : {"Foreign", "Box/Target"}) {
      SCOPED_TRACE(std::string(opening.name) + " " + name);
      Reported.clear();
      EXPECT_EQ(ErrorOf([&] { opening.open(At(name)); }), 75);
      const std::string refused = name == std::string("Foreign") ? At("Foreign") : At("Box");
      EXPECT_EQ(Reported, refused + " refused: a link of another user\n");
    }
  }
  Reported.clear();
  EXPECT_EQ(ErrorOf([&] { MakeDirectory(At("Box")); }), 75);
  EXPECT_EQ(ErrorOf([&] { MakeDirectory(At("Box/bad")); }), 75);
  EXPECT_EQ(ErrorOf([&] { ListFiles(At("Box")); }), 75);
  EXPECT_EQ(ErrorOf([&] { MoveFile(At("real/Target"), At("Box/Moved")); }), 75);
  EXPECT_EQ(ErrorOf([&] { CreateNewFile(At("Box/New"), "x"); }), 75);
  SetRefusalReporter(nullptr);
  EXPECT_EQ(Contents("real/Target"), "kept");
  EXPECT_FALSE(std::filesystem::exists(At("real/bad")));
  EXPECT_FALSE(std::filesystem::exists(At("real/New")));
  EXPECT_TRUE(std::filesystem::is_symlink(At("Foreign")));
}

}  // namespace

}  // namespace klinkum
