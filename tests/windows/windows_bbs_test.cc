// The Windows program started as Windows BBS software starts it: the test
// BBS (test_bbs.exe, under wine) takes the caller's call on a loopback
// port, writes DOOR32.SYS with an inheritable duplicate of the caller's
// socket and starts klinkum.exe with handles inherited; after the door it
// has the socket back and says so to the caller. The harness is the
// caller. No faked clock under wine: the games run at the game's own pace.
#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "tests/support/door_files.h"
#include "tests/support/door_process.h"
#include "tests/support/game_play.h"

namespace {

using std::chrono::milliseconds;

#define SKIP_WITHOUT_WINDOWS_BUILD()                                                       \
  if (TestBbsBinary().empty()) {                                                           \
    GTEST_SKIP() << "no Windows build under test (TEST_BBS_BINARY; the windows stage of "  \
                    "scripts/test.sh names one)";                                          \
  }

// The path as the Windows program sees it: wine's drive Z: is the root.
std::string WindowsPath(const std::string& path) {
  std::string dos = "Z:" + path;
  std::replace(dos.begin(), dos.end(), '/', '\\');
  return dos;
}

struct Node {
  int number = 1;
  std::string caller = "John Doe";
  std::string handle = "John";  // what the test BBS makes of it: the first name
};

// The BBS waits for the call; the door's configuration names the node's
// DOOR32.SYS by its Windows path.
void StartBbs(DoorProcess& door, const Node& node = {}) {
  const std::string n = std::to_string(node.number);
  const std::string drop = "NODE" + n + "/DOOR32.SYS", config = "NODE" + n + ".CFG";
  std::filesystem::create_directories(door.Path("NODE" + n));
  door.WriteFile(config, CrLfText(ConfigLines(WindowsPath(door.Path(drop)))));
  door.Start({.program = TestBbsBinary(),
              .arguments = {"/N:" + n, "/U:" + node.caller, "{port}", drop, KlinkumBinary(), config},
              .line = LineKind::kCallToBbs});
}

// The call from the welcome to the first throw, past the title, no
// instructions (DOOR32.SYS says ANSI: no colour question).
void ToTheFirstThrow(DoorProcess& door) {
  // Wine's start comes first.
  ASSERT_TRUE(door.WaitForText("Welcome To The Game Of Klinkum!", kLongWait))
      << door.Screen() << door.ErrorOutput();
  ASSERT_TRUE(door.WaitForText("ENTER")) << door.Screen();
  door.Type("\r");
  ASSERT_TRUE(door.WaitForText("Quick Instructions For Klinkum?", kLongWait)) << door.Screen();
  door.Type("N");
  ASSERT_TRUE(door.WaitForText(kForcePrompt, kLongWait)) << door.Screen();
}

// The last pass's score, the game over, the top ten, the farewell, the BBS again.
void ToTheBbs(DoorProcess& door) {
  ASSERT_TRUE(door.WaitForText("The Klinkum Game Is Over.  We Hope You Enjoyed It!", kLongWait))
      << door.Screen();
  ASSERT_TRUE(door.WaitForText("Klinkum Top Ten Scores", kLongWait)) << door.Screen();
  ASSERT_TRUE(door.WaitForText("ENTER"));
  door.Type("\r");
  ASSERT_TRUE(door.WaitForText("Thank You For Playing Klinkum!")) << door.Screen();
  ASSERT_TRUE(door.WaitForText("Back at Test BBS.", kLongWait)) << door.Screen() << door.ErrorOutput();
  ASSERT_EQ(door.WaitForExit(kLongWait), 0) << door.ErrorOutput();
  EXPECT_NE(door.ErrorOutput().find("door ended with 0"), std::string::npos) << door.ErrorOutput();
}

TEST(WindowsBbs, ACallerPlaysAWholeGameAndIsBackAtTheBbs) {
  SKIP_WITHOUT_WINDOWS_BUILD();
  DoorProcess door;
  StartBbs(door);
  ASSERT_NO_FATAL_FAILURE(ToTheFirstThrow(door));
  const int score = PlayTwentyFiveThrows(door, false);
  ASSERT_FALSE(::testing::Test::HasFailure());
  ASSERT_NO_FATAL_FAILURE(ToTheBbs(door));
  // The BBS's line comes after the door's last byte, on the same socket.
  const std::string& received = door.Received();
  EXPECT_LT(received.rfind("Thank You For Playing Klinkum!"), received.find("Back at Test BBS."));

  const std::vector<std::string> records = SplitLines(door.ReadFile("Klinkum.BUL"));
  ASSERT_EQ(records.size(), 11u) << door.ReadFile("Klinkum.BUL");
  // The door knows the caller by the handle (DOOR32.SYS line 7).
  EXPECT_EQ(records[1], score > 0 ? Signed(score) + " ,John" : " 0 ,NO NAME");
  const std::vector<std::string> logged = SplitLines(door.ReadFile("Klinkum.LOG"));
  ASSERT_EQ(logged.size(), 2u) << door.ReadFile("Klinkum.LOG");
  EXPECT_EQ(logged[0].substr(19), " Node 1 John: call starts");
  EXPECT_EQ(logged[1].substr(19), " Node 1 John: call ends: game over, score " + std::to_string(score) +
                                      ", month " + std::to_string(score));
}

TEST(WindowsBbs, AHangUpMidGameEndsTheDoorAndTheBbsHasTheLineBack) {
  SKIP_WITHOUT_WINDOWS_BUILD();
  DoorProcess door;
  StartBbs(door);
  ASSERT_NO_FATAL_FAILURE(ToTheFirstThrow(door));
  door.Type("43\r");
  ASSERT_TRUE(WaitForField(door, 9, 75, Signed(24), false)) << door.Screen();
  door.HangUp();
  ASSERT_EQ(door.WaitForExit(milliseconds(15000)), 0) << door.ErrorOutput();
  EXPECT_NE(door.ErrorOutput().find("door ended with 0"), std::string::npos) << door.ErrorOutput();
  const std::vector<std::string> logged = SplitLines(door.ReadFile("Klinkum.LOG"));
  ASSERT_EQ(logged.size(), 2u) << door.ReadFile("Klinkum.LOG");
  EXPECT_EQ(logged[1].substr(19), " Node 1 John: call ends: carrier lost");
}

// The score files' lock as a third node holds it; wine's file locks are the
// system's record locks, which this process can hold too.
class HeldRecordLock {
 public:
  explicit HeldRecordLock(const std::string& path) : fd_(open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666)) {
    struct flock whole = {};
    whole.l_type = F_WRLCK;
    whole.l_whence = SEEK_SET;
    EXPECT_EQ(fcntl(fd_, F_SETLK, &whole), 0);
  }
  ~HeldRecordLock() { close(fd_); }
  HeldRecordLock(const HeldRecordLock&) = delete;
  HeldRecordLock& operator=(const HeldRecordLock&) = delete;

 private:
  int fd_;
};

// Two test BBSes, one door directory: both games end at once on a lock
// that a third node holds, wait, and both scores go into the score file.
TEST(WindowsBbs, TwoNodesPlayAtOnceAndBothScoresAreKept) {
  SKIP_WITHOUT_WINDOWS_BUILD();
  DoorProcess nodes[2];
  // The second node works in the first one's directory, as BBS nodes do.
  std::filesystem::remove(nodes[1].WorkDir());
  std::filesystem::create_directory_symlink(nodes[0].WorkDir(), nodes[1].WorkDir());
  const Node of[2] = {{.number = 1, .caller = "John Doe", .handle = "John"},
                      {.number = 2, .caller = "Ann Smith", .handle = "Ann"}};
  // One at a time onto the line: each BBS has its port before the next is picked.
  for (int n = 0; n < 2; n++) {
    StartBbs(nodes[n], of[n]);
    ASSERT_NO_FATAL_FAILURE(ToTheFirstThrow(nodes[n]));
  }
  int scores[2] = {};
  std::unique_ptr<HeldRecordLock> held;
  for (int left = 25; left >= 1; left--) {
    if (left == 1) held = std::make_unique<HeldRecordLock>(nodes[0].Path("Klinkum.LCK"));
    for (DoorProcess& node : nodes) {
      ASSERT_TRUE(WaitForField(node, 9, 75, Signed(left), false)) << node.Screen();
      ASSERT_TRUE(node.WaitForText(kForcePrompt)) << node.Screen();
      node.Type("43\r");
    }
  }
  for (int n = 0; n < 2; n++) {
    ASSERT_TRUE(WaitForField(nodes[n], 9, 75, " 0 ", false)) << nodes[n].Screen();
    scores[n] = std::atoi(nodes[n].Row(9).substr(59, 5).c_str());
  }
  // Both stand by at the lock: neither shows the top ten until it is free.
  for (DoorProcess& node : nodes)
    ASSERT_TRUE(node.WaitForText("Compiling Scores And Making Bulletins!", kLongWait)) << node.Screen();
  for (DoorProcess& node : nodes)
    EXPECT_FALSE(node.WaitForText("Klinkum Top Ten Scores", milliseconds(1000))) << node.Screen();
  held.reset();
  for (DoorProcess& node : nodes) {
    ASSERT_NO_FATAL_FAILURE(ToTheBbs(node));
  }

  const std::string scoreFile = nodes[0].ReadFile("Klinkum.BUL");
  for (int n = 0; n < 2; n++) {
    if (scores[n] > 0) {
      EXPECT_NE(scoreFile.find(Signed(scores[n]) + " ," + of[n].handle + "\r\n"), std::string::npos)
          << of[n].handle << " " << scores[n] << "\n" << scoreFile;
    }
  }
  const std::string log = nodes[0].ReadFile("Klinkum.LOG");
  EXPECT_NE(log.find(" Node 1 John: call ends: game over"), std::string::npos) << log;
  EXPECT_NE(log.find(" Node 2 Ann: call ends: game over"), std::string::npos) << log;
}

}  // namespace
