// The month's files through the real program: the wait for a lock another
// node holds, a kill at every step of the top-ten update, and callers'
// names that carry control bytes.
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "tests/support/door_files.h"
#include "tests/support/door_process.h"

namespace {

using std::chrono::milliseconds;
using Clock = std::chrono::steady_clock;

// Ten places of other callers, and the caller's score of earlier games
// this month on a line the top ten does not read: the game that ends with
// Q at the first throw enters 500 for the caller at place 1.
std::string SeedScoreFile(const std::string& callerRecord = " 500 ,John Doe") {
  std::string text = "Klinkum.BLT\r\n";
  for (int place = 1; place <= 10; place++)
    text += " " + std::to_string(110 - place * 10) + " ,Player " + std::to_string(place) + "\r\n";
  return text + "\r\n" + callerRecord + "\r\n";
}

void StartCall(DoorProcess& door, const std::string& userName = "JOHN DOE",
               std::vector<std::pair<std::string, std::string>> environment = {},
               LineKind line = LineKind::kComPort) {
  std::vector<std::string> doorSys = DoorSysLines();
  doorSys[9] = userName;
  door.WriteFile("DOOR.CFG", CrLfText(ConfigLines(door.Path("DOOR.SYS"))));
  door.WriteFile("DOOR.SYS", CrLfText(doorSys));
  std::vector<std::string> arguments = {"DOOR.CFG"};
  if (line == LineKind::kStandardIo) arguments.push_back("/FD");
  door.Start({.program = KlinkumBinary(), .arguments = arguments, .line = line,
              .environment = environment});
}

// From the start to the colour prompt answered: the door is then at the
// monthly check.
bool AnswerColourPrompt(DoorProcess& door) {
  if (!door.WaitForText("Turn Color On < Y/n >? ")) return false;
  door.Type("y");
  return true;
}

// From the title to the first force prompt answered with Q: the door is
// then at the top-ten update.
bool QuitAtTheFirstThrow(DoorProcess& door) {
  if (!door.WaitForText("Welcome To The Game Of Klinkum!") || !door.WaitForText("ENTER"))
    return false;
  door.Type("\r");
  if (!door.WaitForText("Quick Instructions For Klinkum?")) return false;
  door.Type("N");
  if (!door.WaitForText("To Determine The Force Of This Throw: ")) return false;
  door.Type("Q\r");
  return true;
}

// The whole short game: colour, title, instructions, Q, the top ten.
bool PlayShortGame(DoorProcess& door) {
  if (!AnswerColourPrompt(door) || !QuitAtTheFirstThrow(door)) return false;
  if (!door.WaitForText("Klinkum Top Ten Scores") || !door.WaitForText("ENTER")) return false;
  door.Type("\r");
  return door.WaitForExit(milliseconds(10000)) == 0;
}

ino_t Inode(const std::string& path) {
  struct stat info;
  return stat(path.c_str(), &info) == 0 ? info.st_ino : 0;
}

// The lock as another node holds it.
class HeldLock {
 public:
  explicit HeldLock(const std::string& path) : fd_(open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666)) {
    EXPECT_EQ(flock(fd_, LOCK_EX | LOCK_NB), 0);
  }
  ~HeldLock() { close(fd_); }
  HeldLock(const HeldLock&) = delete;
  HeldLock& operator=(const HeldLock&) = delete;

 private:
  int fd_;
};

struct HangUpKind {
  const char* name;
  std::function<void(DoorProcess&)> hangUp;
};

const HangUpKind kHangUps[] = {
    {"SIGHUP", [](DoorProcess& door) { kill(door.Pid(), SIGHUP); }},
    {"SIGTERM", [](DoorProcess& door) { kill(door.Pid(), SIGTERM); }},
    {"closed line", [](DoorProcess& door) { door.HangUp(); }},
};

// One call that hangs up while the door waits for the lock, at the monthly
// check or at the end of the game; the time from the hang-up to the exit.
void HangUpAtTheLock(bool atEndOfGame, const HangUpKind& kind, LineKind line) {
  DoorProcess door;
  door.WriteFile("Klinkum.BUL", SeedScoreFile());
  std::optional<HeldLock> held;
  if (!atEndOfGame) held.emplace(door.Path("Klinkum.LCK"));
  StartCall(door, "JOHN DOE", {}, line);
  ino_t dropFile = Inode(door.Path("DOOR.SYS"));
  ASSERT_TRUE(AnswerColourPrompt(door)) << door.Screen();
  const char* nextScreen = "Welcome To The Game Of Klinkum!";
  if (atEndOfGame) {
    ASSERT_TRUE(door.WaitForText(nextScreen)) << door.Screen();
    held.emplace(door.Path("Klinkum.LCK"));
    ASSERT_TRUE(QuitAtTheFirstThrow(door)) << door.Screen();
    nextScreen = "Klinkum Top Ten Scores";
  }
  EXPECT_FALSE(door.WaitForText(nextScreen, milliseconds(300))) << door.Screen();
  Clock::time_point hungUp = Clock::now();
  kind.hangUp(door);
  EXPECT_EQ(door.WaitForExit(milliseconds(3000)), 0) << door.ErrorOutput();
  auto took = std::chrono::duration_cast<milliseconds>(Clock::now() - hungUp).count();
  // The figure for the record; the bound only tells an ended wait from one
  // that never ends.
  std::printf("[ figure ] lock wait at the %s, %s, %s: exit %lld ms after the hang-up\n",
              atEndOfGame ? "end of the game" : "monthly check",
              line == LineKind::kComPort ? "serial device" : "/FD", kind.name,
              static_cast<long long>(took));
  EXPECT_LT(took, 1000);
  EXPECT_NE(Inode(door.Path("DOOR.SYS")), dropFile) << "drop file not written back";
  EXPECT_EQ(door.ReadFile("Klinkum.BUL"), SeedScoreFile());
  EXPECT_FALSE(door.FileExists("Klinkum.BLT"));
}

TEST(ScoreFilesLock, AHangUpWhileAnotherNodeHoldsTheLockEndsTheCall) {
  for (bool atEndOfGame : {false, true}) {
    for (const HangUpKind& kind : kHangUps) {
      for (LineKind line : {LineKind::kComPort, LineKind::kStandardIo}) {
        SCOPED_TRACE(std::string(atEndOfGame ? "end of the game, " : "monthly check, ") +
                     kind.name + (line == LineKind::kComPort ? ", serial device" : ", /FD"));
        HangUpAtTheLock(atEndOfGame, kind, line);
      }
    }
  }
}

// A local game has no line to lose: a signal while it waits for the lock
// ends the program. The wait must not run on through pauses that return at
// once and take the lock for stuck.
TEST(ScoreFilesLock, ASignalEndsALocalGameWaitingForTheLock) {
  DoorProcess door;
  door.WriteFile("Klinkum.BUL", SeedScoreFile());
  HeldLock held(door.Path("Klinkum.LCK"));
  door.Start({.program = KlinkumBinary(), .arguments = {"LOCAL"}, .localTerminal = true});
  EXPECT_FALSE(door.WaitForLocalText("Welcome To The Game Of Klinkum!", milliseconds(300)))
      << door.LocalScreen();
  kill(door.Pid(), SIGTERM);
  EXPECT_EQ(door.WaitForExit(milliseconds(3000)), 0) << door.ErrorOutput();
  EXPECT_FALSE(door.FileExists("PHAND.ERR")) << door.ReadFile("PHAND.ERR");
  EXPECT_EQ(door.ReadFile("Klinkum.BUL"), SeedScoreFile());
  EXPECT_EQ(door.CurrentLocalSettings(), door.LocalSettingsAtStart());
}

TEST(ScoreFilesLock, ALockHeldTooLongIsReportedAndTheCallHandedBack) {
  if (FakeTimeLibrary().empty()) GTEST_SKIP() << "libfaketime is not installed";
  DoorProcess door;
  door.WriteFile("Klinkum.BUL", SeedScoreFile());
  // 30 seconds of the lock's limit pass in a second and a half.
  StartCall(door, "JOHN DOE", FakeTimeEnvironment("+0 x20"));
  ino_t dropFile = Inode(door.Path("DOOR.SYS"));
  ASSERT_TRUE(AnswerColourPrompt(door)) << door.Screen();
  ASSERT_TRUE(door.WaitForText("Welcome To The Game Of Klinkum!")) << door.Screen();
  HeldLock held(door.Path("Klinkum.LCK"));
  ASSERT_TRUE(QuitAtTheFirstThrow(door)) << door.Screen();
  ASSERT_EQ(door.WaitForExit(milliseconds(15000)), 0) << door.Screen() << door.ErrorOutput();
  std::string log = door.ReadFile("PHAND.ERR");
  EXPECT_EQ(log.rfind("Porthand: ERROR #  24  AT LINE  1450  ON ", 0), 0u) << log;
  EXPECT_NE(Inode(door.Path("DOOR.SYS")), dropFile) << "drop file not written back";
  EXPECT_EQ(door.ReadFile("Klinkum.BUL"), SeedScoreFile());
  EXPECT_FALSE(door.FileExists("Klinkum.BLT"));
  EXPECT_FALSE(door.FileExists("KlinkumG.BLT"));
}

// The three files, the bulletins without their date line.
std::map<std::string, std::string> TopTenFiles(const DoorProcess& door) {
  std::map<std::string, std::string> files;
  for (const char* name : {"Klinkum.BUL", "Klinkum.BLT", "KlinkumG.BLT"}) {
    std::string bytes = door.ReadFile(name);
    if (std::string(name).ends_with(".BLT")) {
      size_t first = bytes.find("\r\n");
      size_t second = first == std::string::npos ? first : bytes.find("\r\n", first + 2);
      if (second != std::string::npos) bytes.erase(first, second - first);
    }
    files[name] = bytes;
  }
  return files;
}

std::vector<std::string> TemporaryFiles(const DoorProcess& door) {
  std::vector<std::string> found;
  for (const auto& entry : std::filesystem::directory_iterator(door.WorkDir())) {
    std::string name = entry.path().filename().string();
    if (name.rfind(".Klinkum", 0) == 0) found.push_back(name);
  }
  return found;
}

bool HasJohnFirst(const std::string& bytes) { return bytes.find("1. John Doe") != std::string::npos; }

// kill -9 right after each step of the update (and of the drop file's
// write-back after it), then a normal game: the three files are what a game
// without the crash leaves, and no temporary file is left.
TEST(ScoreFilesCrash, AKillAtEveryStepOfTheUpdateIsMendedByTheNextGame) {
  std::map<std::string, std::string> expected;
  {
    DoorProcess door;
    door.WriteFile("Klinkum.BUL", SeedScoreFile());
    StartCall(door);
    ASSERT_TRUE(PlayShortGame(door)) << door.Screen() << door.ErrorOutput();
    expected = TopTenFiles(door);
  }
  ASSERT_NE(expected["Klinkum.BUL"].find("\r\n 500 ,John Doe\r\n"), std::string::npos);

  int kills = 0, temporariesLeft = 0, newBulletinsOldScores = 0, mended = 0;
  for (int step = 1; step <= 40; step++) {
    SCOPED_TRACE("killed after call " + std::to_string(step));
    DoorProcess door;
    door.WriteFile("Klinkum.BUL", SeedScoreFile());
    StartCall(door, "JOHN DOE",
              {{"LD_PRELOAD", CrashAfterShim()}, {"CRASH_AFTER_CALLS", std::to_string(step)}});
    bool played = PlayShortGame(door);
    std::optional<int> code = door.WaitForExit(milliseconds(5000));
    if (played && code == 0) break;  // past the last step: the game ran through
    ASSERT_EQ(code, 128 + SIGKILL) << door.Screen() << door.ErrorOutput();
    kills++;

    // What the crash left: the score file is replaced last.
    std::map<std::string, std::string> left = TopTenFiles(door);
    if (left["Klinkum.BUL"].rfind("Klinkum.BLT\r\n 500 ,John Doe\r\n", 0) == 0) {
      EXPECT_TRUE(HasJohnFirst(left["Klinkum.BLT"]) && HasJohnFirst(left["KlinkumG.BLT"]))
          << "a new score file beside an old bulletin";
    } else if (HasJohnFirst(left["Klinkum.BLT"]) || HasJohnFirst(left["KlinkumG.BLT"])) {
      newBulletinsOldScores++;
    }
    if (!TemporaryFiles(door).empty()) temporariesLeft++;

    // The next game in the same files (its own directory: one harness, one start).
    DoorProcess next;
    for (const auto& entry : std::filesystem::directory_iterator(door.WorkDir())) {
      std::string name = entry.path().filename().string();
      if (name != "DOOR.SYS" && name != "DOOR.CFG")
        std::filesystem::copy(entry.path(), next.Path(name));
    }
    StartCall(next);
    ASSERT_TRUE(PlayShortGame(next)) << next.Screen() << next.ErrorOutput();
    EXPECT_EQ(TopTenFiles(next), expected);
    EXPECT_EQ(TemporaryFiles(next), std::vector<std::string>{});
    if (TopTenFiles(next) == expected && TemporaryFiles(next).empty()) mended++;
  }
  std::printf("[ figure ] %d kills: %d left a temporary file, %d new bulletins beside the old "
              "score file; %d consistent and clean after the next game\n",
              kills, temporariesLeft, newBulletinsOldScores, mended);
  EXPECT_GE(kills, 12);  // three files of four steps each at least
}

// Every kind of control byte in the drop file's name: the score file and
// both bulletins are byte for byte those of the same name without them.
TEST(CallerNames, ControlBytesNeverReachTheScoreFileOrTheBulletins) {
  std::string hostile = "\x1B[2J\x1B]0;T\x07JO";
  hostile += '\0';
  for (int byte = 1; byte < 32; byte++)
    if (byte != '\n' && byte != '\r') hostile += static_cast<char>(byte);
  hostile += "HN\x7F D\rOE\x1B[5;31;47m";
  const std::string clean = "[2J]0;TJOHN DOE[5;31;47m";
  std::map<std::string, std::string> files[2];
  const std::string names[2] = {hostile, clean};
  for (int run = 0; run < 2; run++) {
    SCOPED_TRACE(run == 0 ? "control bytes" : "clean");
    DoorProcess door;
    door.WriteFile("Klinkum.BUL", SeedScoreFile(" 500 ," + clean));
    StartCall(door, names[run]);
    ASSERT_TRUE(PlayShortGame(door)) << door.Screen() << door.ErrorOutput();
    files[run] = TopTenFiles(door);
    EXPECT_EQ(files[run]["Klinkum.BUL"].rfind("Klinkum.BLT\r\n 500 ,[2J]0;Tjohn Doe[5;31;47M\r\n", 0), 0u)
        << files[run]["Klinkum.BUL"];
  }
  EXPECT_EQ(files[0], files[1]);
  for (const auto& [name, bytes] : files[0]) {
    SCOPED_TRACE(name);
    std::string text = bytes;
    // The door's own colour sequences are the only ESC the ANSI bulletin has.
    for (size_t at; (at = text.find("\x1B[")) != std::string::npos;) text.erase(at, 1);
    for (size_t at; (at = text.find("\r\n")) != std::string::npos;) text.erase(at, 2);
    for (char c : text)
      EXPECT_TRUE(static_cast<unsigned char>(c) >= 32 && c != 127) << static_cast<int>(c);
  }
}

}  // namespace
