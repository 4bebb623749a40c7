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
#include <regex>
#include <string>
#include <vector>

#include "tests/support/door_files.h"
#include "tests/support/door_process.h"
#include "tests/support/game_play.h"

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

// The files of an update, the bulletins without their date line and the
// web files with every moment of the update taken out.
std::map<std::string, std::string> TopTenFiles(const DoorProcess& door) {
  static const std::regex moments(
      "[0-9]{2}-[0-9]{2}-[0-9]{4}( at)? [0-9]{2}:[0-9]{2}|[0-9]{4}-[0-9]{2}-[0-9]{2}T[0-9:]{8}");
  std::map<std::string, std::string> files;
  for (const char* name : {"Klinkum.BUL", "Klinkum.BLT", "KlinkumG.BLT", "Klinkum.html",
                           "Klinkum.inc.html", "Klinkum.json", "header.html", "footer.html",
                           "klinkum.css"}) {
    std::string bytes = door.ReadFile(name);
    if (std::string(name).ends_with(".BLT")) {
      size_t first = bytes.find("\r\n");
      size_t second = first == std::string::npos ? first : bytes.find("\r\n", first + 2);
      if (second != std::string::npos) bytes.erase(first, second - first);
    } else if (std::string(name) != "Klinkum.BUL") {
      bytes = std::regex_replace(bytes, moments, "(moment)");
    }
    files[name] = bytes;
  }
  return files;
}

// Every temporary file is "." + the name it replaces + six characters. The
// drop file's belong to the BBS's directory, not to the month's files.
std::vector<std::string> TemporaryFiles(const DoorProcess& door) {
  std::vector<std::string> found;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(door.WorkDir())) {
    std::string name = entry.path().filename().string();
    if (name[0] == '.' && name.rfind(".DOOR.SYS.", 0) != 0) found.push_back(name);
  }
  return found;
}

bool HasJohnFirst(const std::string& bytes) {
  return bytes.find("1. John Doe") != std::string::npos ||
         bytes.find("{\"place\": 1, \"name\": \"John Doe\"") != std::string::npos;
}

// The files an update writes before the score file, each of which must be
// new once the score file is.
const char* const kWrittenBeforeTheScoreFile[] = {"Klinkum.BLT", "KlinkumG.BLT", "Klinkum.html",
                                                  "Klinkum.inc.html", "Klinkum.json"};

// kill -9 right after each step of the update (and of the drop file's
// write-back after it), then a normal game: the files are what a game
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
  for (int step = 1; step <= 100; step++) {
    SCOPED_TRACE("killed after call " + std::to_string(step));
    DoorProcess door;
    door.WriteFile("Klinkum.BUL", SeedScoreFile());
    StartCall(door, "JOHN DOE",
              {{"LD_PRELOAD", CRASH_AFTER_SHIM}, {"CRASH_AFTER_CALLS", std::to_string(step)}});
    bool played = PlayShortGame(door);
    std::optional<int> code = door.WaitForExit(milliseconds(5000));
    if (played && code == 0) break;  // past the last step: the game ran through
    ASSERT_EQ(code, 128 + SIGKILL) << door.Screen() << door.ErrorOutput();
    kills++;

    // What the crash left: the score file is replaced last.
    std::map<std::string, std::string> left = TopTenFiles(door);
    bool newScores = left["Klinkum.BUL"].rfind("Klinkum.BLT\r\n 500 ,John Doe\r\n", 0) == 0;
    bool anyNew = false;
    for (const char* name : kWrittenBeforeTheScoreFile) {
      if (newScores) {
        EXPECT_TRUE(HasJohnFirst(left[name])) << "a new score file beside an old " << name;
      }
      anyNew = anyNew || HasJohnFirst(left[name]);
    }
    if (!newScores && anyNew) newBulletinsOldScores++;
    // A template is there whole or not at all.
    for (const char* name : {"header.html", "footer.html", "klinkum.css"}) {
      if (!door.FileExists(name)) continue;
      EXPECT_EQ(left[name], expected[name]) << name;
    }
    if (!TemporaryFiles(door).empty()) temporariesLeft++;

    DoorProcess next;
    CarryOver(door, next);
    StartCall(next);
    ASSERT_TRUE(PlayShortGame(next)) << next.Screen() << next.ErrorOutput();
    EXPECT_EQ(TopTenFiles(next), expected);
    EXPECT_EQ(TemporaryFiles(next), std::vector<std::string>{});
    if (TopTenFiles(next) == expected && TemporaryFiles(next).empty()) mended++;
  }
  std::printf("[ figure ] %d kills: %d left a temporary file, %d new bulletins beside the old "
              "score file; %d consistent and clean after the next game\n",
              kills, temporariesLeft, newBulletinsOldScores, mended);
  EXPECT_GE(kills, 27);  // nine files of three steps each at least
}

// The history and the hall of fame, byte for byte.
std::map<std::string, std::string> HistoryFiles(const DoorProcess& door, const std::string& month) {
  std::map<std::string, std::string> files;
  for (const std::string& name : {"history/" + month + ".txt", "history/" + month + ".ans",
                                  "history/" + month + ".html", "history/" + month + ".json",
                                  std::string("KlinkumH.BLT"), std::string("KlinkumH.html")})
    files[name] = door.ReadFile(name);
  return files;
}

// Last month's score file, as the first game of this month finds it.
void SeedLastMonth(const DoorProcess& door, std::filesystem::file_time_type written) {
  door.WriteFile("Klinkum.BUL", SeedScoreFile());
  std::filesystem::last_write_time(door.Path("Klinkum.BUL"), written);
}

// kill -9 right after each step of the first game of a month (keeping the
// month before, the reset, the update), then a normal game: the history,
// the hall of fame and the month's files are what a game without the
// crash leaves.
TEST(ScoreFilesCrash, AKillAtEveryStepOfAMonthChangeIsMendedByTheNextGame) {
  const auto written = std::filesystem::file_time_type::clock::now() - std::chrono::hours(24 * 40);
  std::string month;
  std::map<std::string, std::string> expectedHistory, expectedFiles;
  {
    DoorProcess door;
    SeedLastMonth(door, written);
    StartCall(door);
    ASSERT_TRUE(PlayShortGame(door)) << door.Screen() << door.ErrorOutput();
    for (const auto& entry : std::filesystem::directory_iterator(door.Path("history")))
      month = entry.path().stem().string();
    expectedHistory = HistoryFiles(door, month);
    expectedFiles = TopTenFiles(door);
  }
  ASSERT_EQ(month.size(), 7u);
  ASSERT_NE(expectedHistory["KlinkumH.BLT"].find(month + "         100  Player 1\r\n"),
            std::string::npos);

  int kills = 0, mended = 0;
  for (int step = 1; step <= 200; step++) {
    SCOPED_TRACE("killed after call " + std::to_string(step));
    DoorProcess door;
    SeedLastMonth(door, written);
    StartCall(door, "JOHN DOE",
              {{"LD_PRELOAD", CRASH_AFTER_SHIM}, {"CRASH_AFTER_CALLS", std::to_string(step)}});
    bool played = PlayShortGame(door);
    std::optional<int> code = door.WaitForExit(milliseconds(5000));
    if (played && code == 0) break;
    ASSERT_EQ(code, 128 + SIGKILL) << door.Screen() << door.ErrorOutput();
    kills++;
    // Each file of the history is whole or not there yet.
    for (const auto& [name, bytes] : HistoryFiles(door, month)) {
      if (!door.FileExists(name)) continue;
      EXPECT_EQ(bytes, expectedHistory[name]) << name;
    }

    DoorProcess next;
    CarryOver(door, next);
    StartCall(next);
    ASSERT_TRUE(PlayShortGame(next)) << next.Screen() << next.ErrorOutput();
    EXPECT_EQ(HistoryFiles(next, month), expectedHistory);
    EXPECT_EQ(TopTenFiles(next), expectedFiles);
    EXPECT_EQ(TemporaryFiles(next), std::vector<std::string>{});
    if (HistoryFiles(next, month) == expectedHistory && TopTenFiles(next) == expectedFiles &&
        TemporaryFiles(next).empty())
      mended++;
  }
  std::printf("[ figure ] %d kills in a month change; %d consistent and clean after the next game\n",
              kills, mended);
  EXPECT_GE(kills, 45);  // six files kept, nine of the update, three steps each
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
    // The web files end their lines with LF alone.
    if (!name.ends_with(".BLT") && !name.ends_with(".BUL")) std::erase(text, '\n');
    for (char c : text)
      EXPECT_TRUE(static_cast<unsigned char>(c) >= 32 && c != 127) << static_cast<int>(c);
  }
}

}  // namespace
