// What a user of the door's group, of the mailer's spool group or a caller
// can put in the door's way, tried on the real program: links in the boxes
// the league writes, links and FIFOs at the files it reads, boxes that are
// missing, packets it may not read, and cursor reports out of all bounds.
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/door_files.h"
#include "tests/support/door_process.h"
#include "tests/support/game_play.h"
#include "tests/support/program_run.h"

namespace {

namespace fs = std::filesystem;
using std::chrono::milliseconds;

constexpr uid_t kStranger = 65534;  // a spool-group user's links
constexpr unsigned kBoardUser = 60111, kBoardGroup = 60110;
const std::string kPacket = "00200001.KLP";  // board 2's first packet

#define REQUIRE_ROOT(why) \
  if (geteuid() != 0) GTEST_SKIP() << "needs root " << why

std::string Slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

void Spit(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

// A link as another user leaves it: the door must not follow it.
void StrangersLink(const std::string& target, const std::string& link) {
  fs::create_symlink(target, link);
  ASSERT_EQ(lchown(link.c_str(), kStranger, kStranger), 0);
}

// The caller's earlier 500 this month: the short game puts it at place 1,
// so the top ten changes and the league hears of it.
std::string SeedScoreFile() {
  std::string text = "Klinkum.BLT\r\n";
  for (int place = 1; place <= 10; place++) text += " 0 ,NO NAME\r\n";
  return text + "\r\n 500 ,John Doe\r\n";
}

void StartCall(DoorProcess& door, const std::vector<std::string>& options = {},
               bool callerAnswers = true) {
  door.WriteFile("DOOR.CFG", CrLfText(ConfigLines(door.Path("DOOR.SYS"))));
  if (!fs::exists(door.Path("DOOR.SYS"))) door.WriteFile("DOOR.SYS", CrLfText(DoorSysLines()));
  std::vector<std::string> arguments = {"DOOR.CFG"};
  arguments.insert(arguments.end(), options.begin(), options.end());
  door.Start({.program = KlinkumBinary(), .arguments = arguments, .environment = FastClock(10),
              .callerAnswers = callerAnswers});
}

std::optional<int> LeagueRun(DoorProcess& board, unsigned user = 0) {
  board.Start({.program = KlinkumBinary(), .arguments = {"--league-run"},
               .line = LineKind::kStandardIo, .user = user, .group = user ? kBoardGroup : 0});
  return board.WaitForExit(milliseconds(10000));
}

// A harness of its own for a later run in `board`'s directory.
void SameDirectory(const DoorProcess& board, DoorProcess& next) {
  fs::remove(next.WorkDir());
  fs::create_directory_symlink(board.WorkDir(), next.WorkDir());
}

// Free once the door has ended: nobody holds it.
bool LockFree(const DoorProcess& door, const std::string& name) {
  int fd = open(door.Path(name).c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return true;
  bool free = flock(fd, LOCK_EX | LOCK_NB) == 0;
  close(fd);
  return free;
}

// Three boards' keys, the roster and board 2's first packet, made once
// with the real program.
class League : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    if (!keys_[1].empty()) return;
    std::string roster;
    for (int node = 1; node <= 3; node++) {
      DoorProcess maker;
      ProgramResult made = RunProgram(
          {.program = KlinkumBinary(), .arguments = {"--league-keygen"}, .directory = maker.WorkDir()});
      if (made.exitCode != 0) return;
      keys_[node] = Slurp(maker.Path("league.key"));
      roster += "Node " + std::to_string(node) + "\nName Board " + std::to_string(node) +
                "\nAddress 1:2/" + std::to_string(node) + "\n" + made.output + "\n";
    }
    roster_ = roster;
    DoorProcess member;
    Board(member, 2);
    StartCall(member);
    if (PlayShortGame(member)) packet_ = Slurp(member.Path("out/" + kPacket));
  }

  void SetUp() override {
    if (packet_.empty()) GTEST_SKIP() << "this build makes no league packets (no signing library)";
  }

  // A board of league 7 in `door`: its key, league.cfg (with `more`), the
  // roster, its boxes and a score file the short game changes.
  static void Board(DoorProcess& door, int node, const std::string& more = "",
                    bool outbound = true) {
    door.WriteFile("league.key", keys_[node]);
    fs::permissions(door.Path("league.key"), fs::perms::owner_read | fs::perms::owner_write);
    door.WriteFile("league.cfg", "LeagueNumber 7\nBoardNode " + std::to_string(node) +
                                     "\nInbound in\nOutbound out\n" + more);
    door.WriteFile("league.nodes", roster_);
    fs::create_directory(door.Path("in"));
    if (outbound) fs::create_directory(door.Path("out"));
    door.WriteFile("Klinkum.BUL", SeedScoreFile());
  }

  // The coordinator with board 2's packet in its Inbound.
  static void Coordinator(DoorProcess& door, const std::string& routes) {
    Board(door, 1, routes);
    door.WriteFile("in/" + kPacket, packet_);
  }

  static std::string keys_[4];
  static std::string roster_;
  static std::string packet_;
};

std::string League::keys_[4];
std::string League::roster_;
std::string League::packet_;

// The name the coordinator gives the first bundle of a run in that second:
// seven base-36 digits of the time, then the run's count.
std::string BundleName(long long second) {
  const char digits[] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";
  std::string name(7, '0');
  for (int i = 6; i >= 0; i--, second /= 36) name[i] = digits[second % 36];
  return name + "0.KLB";
}

TEST_F(League, AStrangersLinkInOutboundOrARouteBoxLeavesItsTargetUntouched) {
  REQUIRE_ROOT("to leave a link of another user");
  const std::string kept = "the door's own bulletin\r\n";
  {
    DoorProcess member;
    Board(member, 2);
    member.WriteFile("Klinkum.BLT", kept);
    StrangersLink(member.Path("Klinkum.BLT"), member.Path("out/" + kPacket));
    StartCall(member);
    EXPECT_TRUE(PlayShortGame(member)) << member.Screen() << member.ErrorOutput();
    const std::string log = member.ReadFile("Klinkum.LOG");
    EXPECT_NE(Slurp(member.Path("Klinkum.BLT")), kept);  // the game's own update
    EXPECT_EQ(Slurp(member.Path("Klinkum.BLT")).find("KLP"), std::string::npos);
    EXPECT_NE(log.find("out/" + kPacket + " refused: a link of another user"), std::string::npos)
        << log;
    EXPECT_NE(log.find("league packet not written: error 75"), std::string::npos) << log;
    EXPECT_TRUE(fs::is_symlink(member.Path("out/" + kPacket)));
  }
  {
    DoorProcess coordinator;
    Coordinator(coordinator, "Route 2 r2\nRoute 3 r3\n");
    fs::create_directory(coordinator.Path("r2"));
    fs::create_directory(coordinator.Path("r3"));
    const std::string outside = coordinator.WorkDir() + ".outside";
    Spit(outside, kept);
    // A bundle's name is the run's second: links wait at the next minute's.
    // The run takes the next free name; nothing is written through a link.
    const long long now = std::time(nullptr);
    for (long long second = now; second < now + 60; second++)
      StrangersLink(outside, coordinator.Path("r3/" + BundleName(second)));
    EXPECT_EQ(LeagueRun(coordinator), 0) << coordinator.ErrorOutput();
    EXPECT_EQ(Slurp(outside), kept);
    fs::remove(outside);
    int bundles = 0;
    for (const auto& entry : fs::directory_iterator(coordinator.Path("r3")))
      if (entry.is_regular_file() && !entry.is_symlink()) {
        bundles++;
        EXPECT_NE(Slurp(entry.path().string()).find("Klinkum league packet 1"), std::string::npos);
      }
    EXPECT_EQ(bundles, 1);
    // The packet itself was good: applied, and gone from Inbound.
    EXPECT_FALSE(coordinator.FileExists("in/" + kPacket));
    EXPECT_NE(coordinator.ReadFile("KlinkumL.BLT").find("John Doe"), std::string::npos);
  }
}

// Each a fault of its own line and exit code 1, never an abort, and the
// next run not stopped by it.
TEST_F(League, AMissingRouteBoxOrAnUnreadablePacketIsAFaultLineAndExitOne) {
  struct Case {
    const char* name;
    bool unreadable;  // the packet is root's, 0600; the run is the board user's
    const char* line;
  } cases[] = {
      {"missing Route box", false, ".KLB (error 76)"},
      {"unreadable packet", true,
       "League: Inbound 00200001.KLP: unreadable (error 70); moved to bad/"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.unreadable && geteuid() != 0) {
      std::printf("[ skipped ] %s: needs root to run the board as another user\n", c.name);
      continue;
    }
    DoorProcess coordinator;
    Coordinator(coordinator, "Route 3 r3\n");
    unsigned user = 0;
    if (c.unreadable) {
      user = kBoardUser;
      ASSERT_EQ(chmod(fs::path(coordinator.WorkDir()).parent_path().c_str(), 0755), 0);
      for (const auto& entry : fs::recursive_directory_iterator(coordinator.WorkDir()))
        ASSERT_EQ(lchown(entry.path().c_str(), kBoardUser, kBoardGroup), 0);
      ASSERT_EQ(chown(coordinator.WorkDir().c_str(), kBoardUser, kBoardGroup), 0);
      fs::create_directory(coordinator.Path("r3"));
      ASSERT_EQ(chown(coordinator.Path("r3").c_str(), kBoardUser, kBoardGroup), 0);
      ASSERT_EQ(chown(coordinator.Path("in/" + kPacket).c_str(), 0, 0), 0);
      ASSERT_EQ(chmod(coordinator.Path("in/" + kPacket).c_str(), 0600), 0);
    }
    const std::optional<int> first = LeagueRun(coordinator, user);
    EXPECT_EQ(first, 1) << coordinator.ErrorOutput();
    const bool told = coordinator.ErrorOutput().find(c.line) != std::string::npos;
    EXPECT_TRUE(told) << coordinator.ErrorOutput();
    // The same fault again is no news, and no abort either.
    DoorProcess next;
    SameDirectory(coordinator, next);
    const std::optional<int> again = LeagueRun(next, user);
    ASSERT_TRUE(again.has_value());
    EXPECT_LE(*again, 1) << next.ErrorOutput();
    std::printf("[ case ] --league-run, %s: exit %d, \"%s\" %s\n", c.name, first.value_or(-1),
                c.line, told ? "printed" : "missing");
  }
}

// A stranger's directory link at Inbound/bad: what the run refuses stays
// where the mailer put it, and nothing reaches the link's target.
TEST_F(League, AStrangersLinkAtTheBadBoxTakesNoRefusedPacket) {
  REQUIRE_ROOT("to leave a link of another user");
  DoorProcess board;
  Board(board, 3);
  const std::string outside = board.WorkDir() + ".outside";
  fs::create_directory(outside);
  StrangersLink(outside, board.Path("in/bad"));
  board.WriteFile("in/00200009.KLP", "junk\n");
  EXPECT_EQ(LeagueRun(board), 1) << board.ErrorOutput();
  EXPECT_TRUE(fs::is_empty(outside));
  fs::remove_all(outside);
  EXPECT_TRUE(board.FileExists("in/00200009.KLP"));
  EXPECT_NE(board.ErrorOutput().find("Inbound 00200009.KLP: "), std::string::npos) << board.ErrorOutput();
  EXPECT_NE(board.ErrorOutput().find("could not be moved to bad/ (error 75)"), std::string::npos)
      << board.ErrorOutput();
}

TEST_F(League, AGameWithAMissingOutboundGoesOnAndHandsTheDropFileBack) {
  DoorProcess member;
  Board(member, 2, "", false);
  member.WriteFile("DOOR.SYS", CrLfText(DoorSysLines()));
  struct stat before;
  ASSERT_EQ(stat(member.Path("DOOR.SYS").c_str(), &before), 0);
  StartCall(member);
  EXPECT_TRUE(PlayShortGame(member)) << member.Screen() << member.ErrorOutput();
  const std::string log = member.ReadFile("Klinkum.LOG");
  EXPECT_NE(log.find("league packet not written: error 76"), std::string::npos) << log;
  EXPECT_NE(log.find("call ends: quit"), std::string::npos) << log;
  EXPECT_FALSE(member.FileExists("PHAND.ERR"));
  // Handed back: the BBS's drop file written again, a new file in its place.
  struct stat after;
  ASSERT_EQ(stat(member.Path("DOOR.SYS").c_str(), &after), 0);
  EXPECT_NE(after.st_ino, before.st_ino);
  EXPECT_NE(member.ReadFile("Klinkum.BUL").find(" 500 ,John Doe"), std::string::npos);
}

// A stranger's directory link at history/: the month kept by hand goes
// nowhere through it.
TEST(HostileHistory, AStrangersLinkAtHistoryTakesNoMonth) {
  REQUIRE_ROOT("to leave a link of another user");
  DoorProcess door;
  door.WriteFile("DOOR.CFG", CrLfText(ConfigLines(door.Path("DOOR.SYS"))));
  std::string month = "Klinkum.BLT\r\n 500 ,John Doe\r\n";
  for (int place = 2; place <= 10; place++) month += " 0 ,NO NAME\r\n";
  door.WriteFile("Klinkum.BUL", month + "\r\n 500 ,John Doe\r\n");
  const std::string outside = door.WorkDir() + ".outside";
  fs::create_directory(outside);
  StrangersLink(outside, door.Path("history"));
  ProgramResult reset = RunProgram({.program = KlinkumBinary(), .arguments = {"--top-ten-reset", "DOOR.CFG"},
                                    .directory = door.WorkDir()});
  EXPECT_EQ(reset.exitCode, 1) << reset.output << reset.errorOutput;
  EXPECT_TRUE(fs::is_empty(outside));
  fs::remove_all(outside);
  EXPECT_NE(door.ReadFile("Klinkum.LOG").find("history"), std::string::npos) << door.ReadFile("Klinkum.LOG");
  EXPECT_NE(door.ReadFile("Klinkum.BUL").find("John Doe"), std::string::npos);  // the month stands
}

TEST(HostileTemplates, LinksToAnOwnerOnlyFileNeverBringItsBytesIntoTheWebFiles) {
  REQUIRE_ROOT("to leave a link of another user");
  const std::string secret = "Secret 0123456789abcdef the owner's alone\n";
  for (const char* name : {"header.html", "footer.html"}) {
    SCOPED_TRACE(name);
    DoorProcess door;
    const std::string outside = door.WorkDir() + ".key";
    Spit(outside, secret);
    ASSERT_EQ(chmod(outside.c_str(), 0600), 0);
    StrangersLink(outside, door.Path(name));
    door.WriteFile("Klinkum.BUL", SeedScoreFile());
    StartCall(door);
    EXPECT_TRUE(PlayShortGame(door)) << door.Screen() << door.ErrorOutput();
    for (const char* web : {"Klinkum.html", "Klinkum.inc.html", "Klinkum.json"})
      EXPECT_EQ(door.ReadFile(web).find("Secret"), std::string::npos) << web;
    EXPECT_FALSE(door.FileExists("Klinkum.html"));
    EXPECT_TRUE(fs::is_symlink(door.Path(name)));
    EXPECT_EQ(Slurp(outside), secret);
    fs::remove(outside);
    const std::string log = door.ReadFile("Klinkum.LOG");
    EXPECT_NE(log.find(std::string(name) + " refused: a link of another user"), std::string::npos)
        << log;
    // The web files alone failed.
    EXPECT_NE(door.ReadFile("Klinkum.BUL").find(" 500 ,John Doe"), std::string::npos);
    EXPECT_NE(log.find("call ends: quit"), std::string::npos) << log;
  }
}

// A FIFO nobody writes, at each file the door reads: opened, the door would
// wait for good while it holds the score files' lock.
TEST_F(League, AFifoAtAFileTheDoorReadsEndsTheCallOrTheRunWithTheLocksFree) {
  enum Step { kGame, kFailingStart, kMonthChange, kRun };
  struct Case {
    const char* file;
    Step step;
    const char* end;  // how the log says the call ended; none for a run
  } cases[] = {
      // The web files fail alone, a league step fails alone.
      {"header.html", kGame, "call ends: quit"},
      {"footer.html", kGame, "call ends: quit"},
      {"league.key", kGame, "call ends: quit"},
      {"KlinkumL.SEQ", kGame, "call ends: quit"},
      {"league.cfg", kGame, "call ends: quit"},
      {"DOOR.SYS", kGame, "start-up failed: "},
      {"PHAND.ERR", kFailingStart, "PHAND.ERR not written: error 75"},
      {"KlinkumH.BLT", kMonthChange, "call ends: error 75 "},
      {"league.cfg", kRun, ""},
      {"league.nodes", kRun, ""},
      {"KlinkumL.DAT", kRun, ""},
      {"KlinkumL.FLT", kRun, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.file) + (c.step == kRun ? " (league run)" : ""));
    DoorProcess door;
    Board(door, 2);
    if (c.step == kMonthChange) {
      // Last month had a winner: the month change adds it to the hall of fame.
      door.WriteFile("Klinkum.BUL", "Klinkum.BLT\r\n 90 ,Ann Able\r\n" + SeedScoreFile().substr(26));
      fs::last_write_time(door.Path("Klinkum.BUL"),
                          fs::file_time_type::clock::now() - std::chrono::hours(24 * 40));
    }
    fs::remove(door.Path(c.file));
    ASSERT_EQ(mkfifo(door.Path(c.file).c_str(), 0666), 0);
    std::optional<int> code;
    if (c.step == kRun) {
      code = LeagueRun(door);
    } else if (c.step == kFailingStart) {
      std::vector<std::string> lines = Door32SysLines();
      lines[1] = "77";  // no socket: the start fails and PHAND.ERR is written
      door.WriteFile("DOOR.CFG", CrLfText(ConfigLines(door.Path("DOOR32.SYS"))));
      door.WriteFile("DOOR32.SYS", CrLfText(lines));
      door.Start({.program = KlinkumBinary(), .arguments = {"DOOR.CFG"},
                  .line = LineKind::kInheritedSocket});
      code = door.WaitForExit(milliseconds(10000));
    } else {
      StartCall(door);
      if (c.file != std::string("DOOR.SYS")) PlayShortGame(door);
      code = door.WaitForExit(milliseconds(10000));
    }
    ASSERT_TRUE(code.has_value()) << "still waiting\n" << door.Screen();
    EXPECT_TRUE(LockFree(door, "Klinkum.LCK"));
    EXPECT_TRUE(LockFree(door, "KlinkumL.LCK"));
    struct stat info;
    ASSERT_EQ(lstat(door.Path(c.file).c_str(), &info), 0);
    EXPECT_TRUE(S_ISFIFO(info.st_mode)) << "replaced";
    const std::string told = door.ReadFile("Klinkum.LOG") + door.ErrorOutput();
    EXPECT_NE(told.find(std::string(c.file) + " refused: not a regular file"), std::string::npos)
        << told;
    EXPECT_NE(told.find(c.end), std::string::npos) << told;
    if (c.step == kRun) {
      EXPECT_EQ(*code, 1);
    }
    std::printf("[ case ] FIFO at %s%s: ended with exit code %d\n", c.file,
                c.step == kRun ? " (league run)" : "", *code);
  }
}

int PeakKilobytes(int pid) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  for (std::string line; std::getline(status, line);)
    if (line.compare(0, 7, "VmHWM:\t") == 0) return std::atoi(line.c_str() + 7);
  return -1;
}

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kSanitized = true;
#elif defined(__has_feature)
constexpr bool kSanitized = __has_feature(address_sanitizer);
#else
constexpr bool kSanitized = false;
#endif

// The door's memory bound. A sanitizer's shadow memory, or the emulator a
// program of another architecture runs in, comes on top of the door's own:
// there the bound is over what an ordinary call takes.
int BoundKilobytes(int ordinaryPeak) {
  const bool emulated = std::getenv("KLINKUM_EMULATOR") != nullptr && *std::getenv("KLINKUM_EMULATOR") != '\0';
  return 16 * 1024 + (kSanitized || emulated ? ordinaryPeak : 0);
}

// The first question to the caller's terminal has gone out.
bool WaitForCursorQuestion(DoorProcess& door) {
  for (int tries = 0; tries < 500; tries++) {
    if (door.Received().find("\x1B[6n") != std::string::npos) return true;
    std::this_thread::sleep_for(milliseconds(10));
  }
  return false;
}

TEST(HostileProbe, CursorReportsOutOfBoundsAreNoAnswerAndKeepTheDoorSmall) {
  const std::string colour = "Turn Color On";
  struct Case {
    const char* name;
    std::string answer;
    const char* logged;
    std::string prompt;  // the first one the door asks
  } cases[] = {
      {"a column of 2147483647", "\x1B[1;1R\x1B[1;2147483647R", "outside rows and columns", colour},
      {"an empty column", "\x1B[1;;R", "outside rows and columns", colour},
      {"a row of 11 digits", "\x1B[12345678901;1R\x1B[12345678901;2R",
       "character set CP437, the default", colour},
      {"a column of 11 digits", "\x1B[1;12345678901R", "character set CP437, the default", colour},
      {"row and column 0", "\x1B[0;0R\x1B[0;3R", "outside rows and columns", colour},
      {"the far corner", "\x1B[999;1R\x1B[999;999R", "moved the cursor 998 columns", colour},
      // Too long for a report: the caller's keys, which the colour prompt refuses.
      {"ten thousand digits", "\x1B[" + std::string(10000, '9') + ";1R",
       "character set CP437, the default", "That Is An Invalid Input!"},
  };
  int ordinary = 0;
  {
    DoorProcess door;
    StartCall(door, {"/CHARSET:AUTO"});
    ASSERT_TRUE(door.WaitForText(colour, kLongWait)) << door.Screen();
    ordinary = PeakKilobytes(door.Pid());
  }
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DoorProcess door;
    StartCall(door, {"/CHARSET:AUTO"}, false);
    ASSERT_TRUE(WaitForCursorQuestion(door));
    door.Type(c.answer);
    EXPECT_TRUE(door.WaitForText(c.prompt, kLongWait)) << door.Screen();
    const int peak = PeakKilobytes(door.Pid());
    EXPECT_GT(peak, 0);
    EXPECT_LT(peak, BoundKilobytes(ordinary));
    door.HangUp();
    EXPECT_TRUE(door.WaitForExit(milliseconds(10000)).has_value());
    const std::string log = door.ReadFile("Klinkum.LOG");
    EXPECT_NE(log.find(c.logged), std::string::npos) << log;
    EXPECT_FALSE(door.FileExists("PHAND.ERR"));
    std::printf("[ figure ] probe answer with %s: peak %d KB at the first prompt (%d KB with "
                "an ordinary answer)\n", c.name, peak, ordinary);
  }
}

// What a whole game takes, for comparison with the bound above.
TEST(HostileProbe, AWholeGameStaysUnderTheSameBound) {
  DoorProcess door;
  StartCall(door, {"/CHARSET:AUTO"});
  ASSERT_TRUE(door.WaitForText("Turn Color On", kLongWait)) << door.Screen();
  const int atFirstPrompt = PeakKilobytes(door.Pid());
  ASSERT_TRUE(AnswerColourPrompt(door)) << door.Screen();
  ASSERT_TRUE(door.WaitForText("ENTER", kLongWait));
  door.Type("\r");
  ASSERT_TRUE(door.WaitForText("Quick Instructions", kLongWait));
  door.Type("N");
  ASSERT_TRUE(door.WaitForText(kForcePrompt, kLongWait)) << door.Screen();
  PlayTwentyFiveThrows(door, false);
  ASSERT_TRUE(door.WaitForText("Klinkum Top Ten Scores", kLongWait));
  const int peak = PeakKilobytes(door.Pid());
  EXPECT_GT(peak, 0);
  EXPECT_LT(peak, BoundKilobytes(atFirstPrompt));
  std::printf("[ figure ] a whole game: peak %d KB (%d KB at the first prompt)\n", peak,
              atFirstPrompt);
  door.HangUp();
  door.WaitForExit(milliseconds(10000));
}

}  // namespace
