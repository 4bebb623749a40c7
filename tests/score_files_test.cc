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
#include <cstdlib>
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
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
  EXPECT_NE(door.ReadFile("Klinkum.LOG").find(": call ends: Klinkum.LCK held too long by another node\r\n"),
            std::string::npos)
      << door.ReadFile("Klinkum.LOG");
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
              {{"LD_PRELOAD", CrashAfterShim()}, {"CRASH_AFTER_CALLS", std::to_string(step)}});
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
              {{"LD_PRELOAD", CrashAfterShim()}, {"CRASH_AFTER_CALLS", std::to_string(step)}});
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

// The door as one of several nodes that share a directory.

mode_t ModeOf(const std::string& path) {
  struct stat info;
  return lstat(path.c_str(), &info) == 0 ? info.st_mode & 07777 : 0;
}

// A start-up that fails before any game: an inherited line that is none.
void StartFailingCall(DoorProcess& door,
                      std::vector<std::pair<std::string, std::string>> environment = {}) {
  std::vector<std::string> lines = Door32SysLines();
  lines[1] = "77";
  door.WriteFile("DOOR.CFG", CrLfText(ConfigLines(door.Path("DOOR32.SYS"))));
  door.WriteFile("DOOR32.SYS", CrLfText(lines));
  door.Start({.program = KlinkumBinary(), .arguments = {"DOOR.CFG"},
              .line = LineKind::kInheritedSocket, .environment = environment});
}

// Each file the door creates takes 0666 less the umask, so that nodes run
// by different users of one group share them under umask 002.
TEST(SharedDirectory, NewFilesTakeTheUmask) {
  for (mode_t mask : {mode_t{002}, mode_t{022}}) {
    SCOPED_TRACE(mask);
    DoorProcess game, failed;
    const mode_t before = umask(mask);
    StartCall(game);
    StartFailingCall(failed);
    umask(before);
    ASSERT_TRUE(PlayShortGame(game)) << game.Screen() << game.ErrorOutput();
    ASSERT_EQ(failed.WaitForExit(milliseconds(10000)), 0);
    std::printf("[ figure ] umask %03o:", static_cast<unsigned>(mask));
    for (const char* name : {"Klinkum.LOG", "Klinkum.BUL", "Klinkum.BLT", "KlinkumG.BLT", "Klinkum.LCK"}) {
      EXPECT_EQ(ModeOf(game.Path(name)), 0666 & ~mask) << name;
      std::printf(" %s %04o", name, static_cast<unsigned>(ModeOf(game.Path(name))));
    }
    EXPECT_EQ(ModeOf(failed.Path("PHAND.ERR")), 0666 & ~mask);
    std::printf(" PHAND.ERR %04o\n", static_cast<unsigned>(ModeOf(failed.Path("PHAND.ERR"))));
  }
}

// Two nodes run by two users of one group, in a setgid directory of that
// group: under umask 002 the second node appends to the log the first one
// created and takes its lock; under 022 it finds them read-only.
TEST(SharedDirectory, TwoUsersOfOneGroupShareTheFilesUnderUmask002) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root to run the door as two users";
  constexpr unsigned kGroup = 60100;
  const unsigned users[2] = {60101, 60102};
  for (unsigned user : users) {
    std::string why;
    if (RunnableBy(KlinkumBinary(), user, kGroup, why).empty()) GTEST_SKIP() << why;
  }
  for (mode_t mask : {mode_t{002}, mode_t{022}}) {
    SCOPED_TRACE(mask);
    DoorProcess nodes[2];
    // The second node works in the first one's directory, as BBS nodes do.
    std::filesystem::remove(nodes[1].WorkDir());
    std::filesystem::create_directory_symlink(nodes[0].WorkDir(), nodes[1].WorkDir());
    for (DoorProcess& node : nodes)
      ASSERT_EQ(chmod(std::filesystem::path(node.WorkDir()).parent_path().c_str(), 0755), 0);
    ASSERT_EQ(chown(nodes[0].WorkDir().c_str(), 0, kGroup), 0);
    ASSERT_EQ(chmod(nodes[0].WorkDir().c_str(), 02775), 0);
    bool played[2] = {};
    for (int n = 0; n < 2; ++n) {
      const std::string drop = "NODE" + std::to_string(n + 1) + "DOOR.SYS";
      const std::string config = "NODE" + std::to_string(n + 1) + ".CFG";
      nodes[0].WriteFile(config, CrLfText(ConfigLines(nodes[0].Path(drop))));
      nodes[0].WriteFile(drop, CrLfText(DoorSysLines()));
      const mode_t before = umask(mask);
      nodes[n].Start({.program = KlinkumBinary(), .arguments = {config, "/FD"},
                      .line = LineKind::kStandardIo, .user = users[n], .group = kGroup});
      umask(before);
      played[n] = PlayShortGame(nodes[n]);
      nodes[n].WaitForExit();
    }
    const std::vector<std::string> log = SplitLines(nodes[0].ReadFile("Klinkum.LOG"));
    std::printf("[ figure ] two users, umask %03o: log %04o, lock %04o; the second node %s, "
                "%zu of 4 log lines in the file\n",
                static_cast<unsigned>(mask), static_cast<unsigned>(ModeOf(nodes[0].Path("Klinkum.LOG"))),
                static_cast<unsigned>(ModeOf(nodes[0].Path("Klinkum.LCK"))),
                played[1] ? "played" : "stopped", log.size());
    EXPECT_TRUE(played[0]) << nodes[0].Screen() << nodes[0].ErrorOutput() << nodes[0].ReadFile("Klinkum.LOG");
    if (mask == 002) {
      EXPECT_TRUE(played[1]) << nodes[1].Screen() << nodes[1].ErrorOutput();
      EXPECT_EQ(log.size(), 4u);
      EXPECT_FALSE(nodes[0].FileExists("PHAND.ERR"));
    } else {
      EXPECT_FALSE(played[1]);
      EXPECT_NE(nodes[1].ErrorOutput().find("Klinkum.LOG not writable: "), std::string::npos);
    }
  }
}

// One name on two nodes at once (one user twice, or a BBS that names every
// guest alike): both games start from the month's 18 and each adds its own
// points, whichever ends first.
TEST(SharedDirectory, TwoGamesOfOneNameAtOnceBothCount) {
  if (FakeTimeLibrary().empty()) GTEST_SKIP() << "libfaketime is not installed";
  DoorProcess nodes[2];
  std::filesystem::remove(nodes[1].WorkDir());
  std::filesystem::create_directory_symlink(nodes[0].WorkDir(), nodes[1].WorkDir());
  nodes[0].WriteFile("Klinkum.BUL", SeedScoreFile(" 18 ,John Doe"));
  for (int n = 0; n < 2; ++n) {
    const std::string drop = "NODE" + std::to_string(n + 1) + "DOOR.SYS";
    const std::string config = "NODE" + std::to_string(n + 1) + ".CFG";
    nodes[0].WriteFile(config, CrLfText(ConfigLines(nodes[0].Path(drop))));
    nodes[0].WriteFile(drop, CrLfText(DoorSysLines()));
    nodes[n].Start({.program = KlinkumBinary(), .arguments = {config}, .environment = FastClock(10)});
  }
  for (DoorProcess& node : nodes) {
    GoToForcePrompt(node);
    ASSERT_EQ(std::atoi(node.Row(7).substr(59, 5).c_str()), 18) << node.Screen();
  }
  int points[2] = {};
  for (int n : {1, 0}) {
    points[n] = PlayTwentyFiveThrows(nodes[n], false);
    ASSERT_FALSE(::testing::Test::HasFailure());
    ASSERT_TRUE(nodes[n].WaitForText("Klinkum Top Ten Scores", kLongWait)) << nodes[n].Screen();
    ASSERT_TRUE(nodes[n].WaitForText("ENTER"));
    nodes[n].Type("\r");
    ASSERT_EQ(nodes[n].WaitForExit(kLongWait), 0) << nodes[n].ErrorOutput();
  }
  std::printf("[ figure ] one name on two nodes: 18, then %d and %d at once\n", points[0], points[1]);
  const std::string expected = Signed(18 + points[0] + points[1]) + " ,John Doe";
  const std::vector<std::string> records = SplitLines(nodes[0].ReadFile("Klinkum.BUL"));
  EXPECT_NE(std::find(records.begin(), records.end(), expected), records.end())
      << nodes[0].ReadFile("Klinkum.BUL");
  EXPECT_NE(nodes[0].ReadFile("Klinkum.LOG").find("month " + std::to_string(18 + points[0] + points[1])),
            std::string::npos)
      << nodes[0].ReadFile("Klinkum.LOG");
}

// A link in the door's directory to a file outside it. Every file is
// reached through one only when the link is the door user's (the sysop's
// own); any refusal is in the log.
TEST(SharedDirectory, LinksToOutsideFilesAreRefusedUnlessTheDoorsUserMadeThem) {
  constexpr uid_t kStranger = 65534;
  const bool asRoot = geteuid() == 0;
  struct Case {
    const char* name;
    const char* link;
    bool strangers;      // the link belongs to another user (needs root to make)
    bool failingStart;   // the case needs PHAND.ERR written
    bool followed;       // the outside file is written
    const char* logged;  // in the log (or, for the log itself, on standard error)
  } cases[] = {
      {"score file", "Klinkum.BUL", true, false, false, ": call ends: error 75 "},
      {"lock", "Klinkum.LCK", true, false, false, ": call ends: error 75 "},
      {"log", "Klinkum.LOG", true, false, false, "Klinkum.LOG not writable: "},
      {"PHAND.ERR", "PHAND.ERR", true, true, false, "PHAND.ERR not written: error 75 "},
      {"score file, the sysop's link", "Klinkum.BUL", false, false, true, ": call ends: quit"},
      {"plain bulletin, a stranger's link", "Klinkum.BLT", true, false, false, ": call ends: error 75 "},
      {"ANSI bulletin, a stranger's link", "KlinkumG.BLT", true, false, false, ": call ends: error 75 "},
      {"plain bulletin, the sysop's link", "Klinkum.BLT", false, false, true, ": call ends: quit"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.strangers && !asRoot) continue;
    DoorProcess door;
    const std::string outside = door.WorkDir() + ".outside";
    const std::string kept = c.link == std::string("Klinkum.BUL") ? SeedScoreFile() : "the sysop's own\r\n";
    {
      std::FILE* f = std::fopen(outside.c_str(), "wb");
      std::fwrite(kept.data(), 1, kept.size(), f);
      std::fclose(f);
    }
    // The caller's earlier score: the short game updates the top ten.
    if (c.link != std::string("Klinkum.BUL")) door.WriteFile("Klinkum.BUL", SeedScoreFile());
    std::filesystem::create_symlink(outside, door.Path(c.link));
    if (c.strangers) {
      ASSERT_EQ(lchown(door.Path(c.link).c_str(), kStranger, kStranger), 0);
    }
    if (c.failingStart) {
      StartFailingCall(door);
    } else {
      StartCall(door);
      PlayShortGame(door);
    }
    EXPECT_EQ(door.WaitForExit(milliseconds(10000)), 0) << door.Screen();
    std::ifstream in(outside, std::ios::binary);
    const std::string now((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::filesystem::remove(outside);
    if (c.followed) {
      EXPECT_NE(now, kept);
      EXPECT_NE(now.find(c.link == std::string("Klinkum.BUL") ? " 500 ,John Doe"
                                                             : "Klinkum Top Ten Scores"),
                std::string::npos)
          << now;
    } else {
      EXPECT_EQ(now, kept);
    }
    const std::string where = c.link == std::string("Klinkum.LOG") ? door.ErrorOutput()
                                                                  : door.ReadFile("Klinkum.LOG");
    EXPECT_NE(where.find(c.logged), std::string::npos) << where;
    std::printf("[ figure ] link %s: outside file %s; %s\n", c.name,
                now == kept ? "untouched" : "written", c.logged);
  }
}

// kill -9 in the drop file's write-back, after the copy is whole: the copy
// holds the caller's password and is the owner's alone; the next call in
// the directory removes it before anything else.
TEST(SharedDirectory, CopyOfAKilledWriteBackIsRemovedByTheNextCall) {
  DoorProcess door;
  door.WriteFile("DOOR.CFG", CrLfText(ConfigLines(door.Path("DOOR.SYS"))));
  door.WriteFile("DOOR.SYS", CrLfText(DoorSysLines()));
  // The steps: the copy created, synced, renamed; killed after the sync.
  door.Start({.program = DoorProbeBinary(), .arguments = {"DOOR.CFG"},
              .environment = {{"LD_PRELOAD", CrashAfterShim()}, {"CRASH_AFTER_CALLS", "2"}}});
  ASSERT_TRUE(door.WaitForText("Your name? ")) << door.Screen() << door.ErrorOutput();
  door.Type("Ann\r");
  ASSERT_TRUE(door.WaitForText("to Continue")) << door.Screen();
  door.Type("\r");
  ASSERT_EQ(door.WaitForExit(), 128 + SIGKILL);
  std::vector<std::string> copies;
  for (const auto& entry : std::filesystem::directory_iterator(door.WorkDir()))
    if (entry.path().filename().string().rfind(".DOOR.SYS.", 0) == 0) copies.push_back(entry.path());
  ASSERT_EQ(copies.size(), 1u);
  EXPECT_EQ(ModeOf(copies[0]), 0600u);
  EXPECT_EQ(SplitLines(door.ReadFile(std::filesystem::path(copies[0]).filename())).size(), 52u);

  DoorProcess next;
  for (const auto& entry : std::filesystem::directory_iterator(door.WorkDir()))
    if (entry.path().filename() != "DOOR.CFG") std::filesystem::copy(entry.path(), next.Path(entry.path().filename()));
  next.WriteFile("DOOR.CFG", CrLfText(ConfigLines(next.Path("DOOR.SYS"))));
  next.Start({.program = DoorProbeBinary(), .arguments = {"DOOR.CFG"}});
  ASSERT_TRUE(next.WaitForText("Your name? ")) << next.Screen() << next.ErrorOutput();
  for (const auto& entry : std::filesystem::directory_iterator(next.WorkDir()))
    EXPECT_NE(entry.path().filename().string().rfind(".DOOR.SYS.", 0), 0u) << entry.path();
  next.HangUp();
  EXPECT_EQ(next.WaitForExit(), 0);
}

// A disk with no room left: every write fails. No file is left empty; the
// log's lines go to standard error.
TEST(SharedDirectory, FullDiskLeavesNoEmptyFile) {
  DoorProcess door;
  StartFailingCall(door, {{"LD_PRELOAD", FullDiskShim()}});
  ASSERT_EQ(door.WaitForExit(milliseconds(10000)), 0) << door.ErrorOutput();
  EXPECT_FALSE(door.FileExists("PHAND.ERR"));
  EXPECT_FALSE(door.FileExists("Klinkum.LOG"));
  EXPECT_NE(door.ErrorOutput().find("Klinkum.LOG not writable: "), std::string::npos) << door.ErrorOutput();
  std::vector<std::string> left;
  for (const auto& entry : std::filesystem::directory_iterator(door.WorkDir()))
    left.push_back(entry.path().filename());
  std::sort(left.begin(), left.end());
  EXPECT_EQ(left, (std::vector<std::string>{"DOOR.CFG", "DOOR32.SYS"}));
}

}  // namespace
