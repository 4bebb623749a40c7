// The lines BBS software hands the door besides a pty: the caller's socket
// inherited with a DOOR32.SYS (telnet), and a loopback TCP port the BBS
// listens on (/TCP:host:port, raw bytes). Also a line that goes without a
// signal while the door pauses. Games run on a faster clock.
#include <gtest/gtest.h>

#include <chrono>
#include <iostream>
#include <string>
#include <thread>

#include "tests/support/door_files.h"
#include "tests/support/door_process.h"
#include "tests/support/game_play.h"

namespace {

using namespace std::chrono_literals;
using namespace std::string_literals;
using Clock = std::chrono::steady_clock;

const std::string kIac = "\xFF";

// Keys with telnet commands and subnegotiations between them, each write
// a read of its own for the door.
void TypeInPieces(DoorProcess& door, const std::vector<std::string>& pieces) {
  for (const std::string& piece : pieces) {
    door.Type(piece);
    std::this_thread::sleep_for(15ms);
  }
}

// A force of 43 with noise around and inside: a command cut after IAC, a
// terminal-type answer whose digits would make another force, CR NUL.
void TypeNoisyForce(DoorProcess& door, int left) {
  if (left % 2 == 0) {
    TypeInPieces(door, {"4" + kIac, "\xFD\x01" + kIac + "\xFA\x18\x00" "12"s, "34" + kIac, "\xF0" "3\r",
                        "\0"s});
  } else {
    TypeInPieces(door, {kIac + "\xFB\x1F" "4", "3" + kIac + "\xF1\r", "\n"});
  }
}

void StartSocketCall(DoorProcess& door, const std::string& program, int speed,
                     const std::vector<std::string>& arguments = {"DOOR.CFG"}) {
  door.WriteFile("DOOR.CFG", CrLfText(ConfigLines(door.Path("DOOR32.SYS"))));
  door.WriteFile("DOOR32.SYS", CrLfText(Door32SysLines()));
  DoorLaunch launch{.program = program, .arguments = arguments, .line = LineKind::kInheritedSocket};
  if (speed > 1) launch.environment = FastClock(speed);
  door.Start(launch);
}

void StartTcpCall(DoorProcess& door, const std::string& program, int speed) {
  door.WriteFile("DOOR.CFG", CrLfText(ConfigLines(door.Path("DOOR.SYS"))));
  door.WriteFile("DOOR.SYS", CrLfText(DoorSysLines()));
  DoorLaunch launch{.program = program,
                    .arguments = {"DOOR.CFG", "/TCP:127.0.0.1:{port}"},
                    .line = LineKind::kTcpListener};
  if (speed > 1) launch.environment = FastClock(speed);
  door.Start(launch);
}

// From the welcome to the game's screen.
void SkipToTheGame(DoorProcess& door, const std::string& name) {
  ASSERT_TRUE(door.WaitForText(name + ", Welcome To The Game Of Klinkum!")) << door.Screen();
  ASSERT_TRUE(door.WaitForText("ENTER"));
  door.Type("\r");
  ASSERT_TRUE(door.WaitForText("Quick Instructions For Klinkum?")) << door.Screen();
  door.Type("N");
}

// From the welcome to the hand-back; the caller's name is on the welcome.
// `score` takes the game's score.
void PlayWholeGame(DoorProcess& door, const std::string& name, int& score,
                   const std::function<void(int left)>& answer = nullptr) {
  SkipToTheGame(door, name);
  if (::testing::Test::HasFatalFailure()) return;
  score = PlayTwentyFiveThrows(door, false, answer);
  ASSERT_FALSE(::testing::Test::HasFailure());
  ASSERT_TRUE(door.WaitForText("The Klinkum Game Is Over.", kLongWait)) << door.Screen();
  ASSERT_TRUE(door.WaitForText("Klinkum Top Ten Scores", kLongWait)) << door.Screen();
  ASSERT_TRUE(door.WaitForText("ENTER"));
  door.Type("\r");
  ASSERT_TRUE(door.WaitForText("Thank You For Playing Klinkum!")) << door.Screen();
  ASSERT_EQ(door.WaitForExit(kLongWait), 0) << door.ErrorOutput();
}

// Waits until the door has sent `bytes` at or after offset `from`.
bool WaitForBytes(DoorProcess& door, const std::string& bytes, size_t from) {
  const auto deadline = Clock::now() + kDefaultWait;
  while (door.Received().find(bytes, from) == std::string::npos) {
    if (Clock::now() > deadline) return false;
    door.WaitForText("\x01", 10ms);  // only takes the output in
  }
  return true;
}

// How long the door takes to end after `hangUp`, in milliseconds; -1 when
// it is still running after `limit`.
long ExitMillisAfter(DoorProcess& door, const std::function<void()>& hangUp,
                     std::chrono::milliseconds limit = 2000ms) {
  const auto at = Clock::now();
  hangUp();
  std::optional<int> code = door.WaitForExit(limit);
  if (!code) return -1;
  EXPECT_EQ(*code, 0);
  return static_cast<long>(std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - at).count());
}

TEST(InheritedSocket, CallerPlaysAWholeGameThroughTelnet) {
  if (FakeTimeLibrary().empty()) GTEST_SKIP() << "libfaketime is not installed";
  DoorProcess door;
  StartSocketCall(door, KlinkumBinary(), 10);
  int score = 0;
  PlayWholeGame(door, "Jo\xFFn", score, [&](int left) { TypeNoisyForce(door, left); });
  if (::testing::Test::HasFatalFailure()) return;

  // The handle's 255 went out doubled, and no 255 alone.
  const std::string& wire = door.Received();
  EXPECT_NE(wire.find("Jo\xFF\xFFn, Welcome"), std::string::npos);
  for (size_t at = wire.find('\xFF'); at != std::string::npos; at = wire.find('\xFF', at + 2)) {
    ASSERT_LT(at + 1, wire.size());
    ASSERT_EQ(wire[at + 1], '\xFF') << "a lone 255 at " << at;
  }
  // The door started no negotiation of its own.
  EXPECT_EQ(wire.find("\xFF\xFB"), std::string::npos);
  EXPECT_EQ(wire.find("\xFF\xFD"), std::string::npos);
  // Scores are kept; DOOR32.SYS is never written back.
  EXPECT_EQ(SplitLines(door.ReadFile("Klinkum.BUL")).at(1), score > 0 ? Signed(score) + " ,Jo\xFFN" : " 0 ,NO NAME");
  EXPECT_EQ(door.ReadFile("DOOR32.SYS"), CrLfText(Door32SysLines()));
  // The BBS gets its socket back as it handed it over.
  EXPECT_TRUE(door.HandedSocketStillWorks());
}

TEST(InheritedSocket, KeysAmongTelnetCommandsSplitAcrossReads) {
  DoorProcess door;
  StartSocketCall(door, DoorProbeBinary(), 1);
  ASSERT_TRUE(door.WaitForText("Your name? ")) << door.Screen() << door.ErrorOutput();
  TypeInPieces(door, {"A" + kIac, "\xFB\x18" "n" + kIac + "\xFA\x18\x00xterm"s, kIac,
                      "\xF0" + kIac + kIac + "n" + kIac + "\xFA\x1F\x00\x50"s, "\x00\x19"s + kIac + "\xF0\r",
                      "\0"s});
  ASSERT_TRUE(door.WaitForText("Hello, Ann!")) << door.Screen();
  ASSERT_TRUE(door.WaitForText("to Continue")) << door.Screen();
  door.Type("\r\n");
  EXPECT_EQ(door.WaitForExit(), 0) << door.Screen() << door.ErrorOutput();
  EXPECT_TRUE(door.HandedSocketStillWorks());
}

// A BBS that takes the telnet layer off before the door: 255 is one byte
// both ways, and what follows it is a key. Without /RAW, a 255 the peer did
// not double still leaves the next key alone when no telnet command
// follows it.
TEST(InheritedSocket, RawOptionAndLoneIacs) {
  struct Row {
    const char* name;
    std::vector<std::string> arguments;
    std::string welcome;  // the handle's 255 on the wire
    std::string force;    // typed at the force prompt: 35 either way
  } rows[] = {
      {"/RAW", {"DOOR.CFG", "/RAW"}, "Jo\xFFn, Welcome", "\xFF\xFB" "35\r"},
      {"telnet, IAC before a digit", {"DOOR.CFG"}, "Jo\xFF\xFFn, Welcome", "\xFF" "35\r"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    DoorProcess door;
    StartSocketCall(door, KlinkumBinary(), 1, row.arguments);
    // The caller's side reads telnet: the name on its screen tells nothing.
    ASSERT_TRUE(WaitForBytes(door, row.welcome, 0)) << door.Screen();
    ASSERT_TRUE(door.WaitForText("ENTER"));
    door.Type("\r");
    ASSERT_TRUE(door.WaitForText("Quick Instructions For Klinkum?")) << door.Screen();
    door.Type("N");
    if (row.arguments.size() > 1) {
      EXPECT_EQ(door.Received().find("\xFF\xFF"), std::string::npos);
    }
    ASSERT_TRUE(door.WaitForText(kForcePrompt)) << door.Screen();
    door.Type(row.force);
    EXPECT_TRUE(door.WaitForText(" Throwing ")) << door.Screen();
    EXPECT_EQ(door.Received().find("Invalid Input!"), std::string::npos) << door.Screen();
    door.HangUp();
    EXPECT_EQ(door.WaitForExit(), 0) << door.ErrorOutput();
  }
}

// DOOR32.SYS as a BBS writes it for a door on standard I/O (comm type 0,
// handle -1), with /FD: the game is the caller's, on standard I/O.
TEST(StandardIo, LocalCallOfDoor32SysIsPlayedThere) {
  if (FakeTimeLibrary().empty()) GTEST_SKIP() << "libfaketime is not installed";
  DoorProcess door;
  const std::vector<std::string> lines = StandardIoDoor32SysLines();
  door.WriteFile("DOOR.CFG", CrLfText(ConfigLines(door.Path("DOOR32.SYS"))));
  door.WriteFile("DOOR32.SYS", CrLfText(lines));
  door.Start({.program = KlinkumBinary(),
              .arguments = {"DOOR.CFG", "/FD"},
              .line = LineKind::kStandardIo,
              .environment = FastClock(10)});
  int score = 0;
  PlayWholeGame(door, "Jo\xFFn", score);
  if (::testing::Test::HasFatalFailure()) return;
  EXPECT_EQ(SplitLines(door.ReadFile("Klinkum.BUL")).at(1), score > 0 ? Signed(score) + " ,Jo\xFFN" : " 0 ,NO NAME");
  EXPECT_EQ(door.ReadFile("DOOR32.SYS"), CrLfText(lines));
  EXPECT_EQ(door.CurrentLineSettings(), door.LineSettingsAtStart());
}

TEST(InheritedSocket, PeerClosingMidGameEndsTheCallAtOnce) {
  if (FakeTimeLibrary().empty()) GTEST_SKIP() << "libfaketime is not installed";
  DoorProcess door;
  StartSocketCall(door, KlinkumBinary(), 10);
  ASSERT_NO_FATAL_FAILURE(SkipToTheGame(door, "Jo\xFFn"));
  ASSERT_TRUE(door.WaitForText("To Determine The Force Of This Throw: ")) << door.Screen();
  const long millis = ExitMillisAfter(door, [&] { door.HangUp(); });
  std::cout << "[ figure ] inherited socket closed at a prompt: exit after " << millis << " ms\n";
  EXPECT_GE(millis, 0);
  EXPECT_LT(millis, 1000);
  EXPECT_EQ(door.ReadFile("DOOR32.SYS"), CrLfText(Door32SysLines()));
}

// A caller's program that stays connected but takes no more bytes: after a
// minute without progress the line counts as lost, the drop file goes back
// and the log says why. On a clock ten times as fast: about 6 s.
TEST(StalledCaller, LineThatTakesNothingForAMinuteIsLostCarrier) {
  if (FakeTimeLibrary().empty()) GTEST_SKIP() << "libfaketime is not installed";
  for (LineKind kind : {LineKind::kInheritedSocket, LineKind::kComPort}) {
    const bool socket = kind == LineKind::kInheritedSocket;
    SCOPED_TRACE(socket ? "inherited socket" : "pty as COM1");
    DoorProcess door;
    if (socket) {
      StartSocketCall(door, KlinkumBinary(), 10);
    } else {
      door.WriteFile("DOOR.CFG", CrLfText(ConfigLines(door.Path("DOOR.SYS"))));
      door.WriteFile("DOOR.SYS", CrLfText(DoorSysLines()));
      door.Start({.program = KlinkumBinary(), .arguments = {"DOOR.CFG"}, .environment = FastClock(10)});
      ASSERT_TRUE(door.WaitForText("Turn Color On < Y/n >? ")) << door.Screen();
      door.Type("y");
    }
    ASSERT_NO_FATAL_FAILURE(SkipToTheGame(door, socket ? "Jo\xFFn" : "JOHN"));
    ASSERT_TRUE(door.WaitForText(kForcePrompt)) << door.Screen();
    door.StopReading();
    const auto at = Clock::now();
    // Each key is echoed: far more than the line holds.
    door.Type(std::string(99000, '4'));
    const std::optional<int> code = door.WaitForExit(20s);
    const long seconds = std::chrono::duration_cast<std::chrono::seconds>(Clock::now() - at).count();
    std::cout << "[ figure ] caller who stopped reading (" << (socket ? "socket" : "pty")
              << ", clock x10): exit after " << seconds << " s\n";
    ASSERT_EQ(code, 0) << door.ErrorOutput();
    EXPECT_GE(seconds, 5);
    const std::vector<std::string> log = SplitLines(door.ReadFile("Klinkum.LOG"));
    ASSERT_EQ(log.size(), 2u);
    EXPECT_NE(log[1].find(": call ends: carrier lost: the line took no output for 60 seconds"),
              std::string::npos)
        << log[1];
    EXPECT_EQ(door.ReadFile("PHAND.ERR"), "");
    if (socket) {
      EXPECT_EQ(door.ReadFile("DOOR32.SYS"), CrLfText(Door32SysLines()));
    } else {
      EXPECT_EQ(SplitLines(door.ReadFile("DOOR.SYS")).size(), 52u);
    }
  }
}

TEST(InheritedSocket, HandleThatIsNoSocketIsADropFileError) {
  struct Case {
    const char* name;
    std::string handle;
  } cases[] = {{"standard input, /dev/null", "0"}, {"no such descriptor", "77"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DoorProcess door;
    std::vector<std::string> lines = Door32SysLines();
    lines[1] = c.handle;
    door.WriteFile("DOOR.CFG", CrLfText(ConfigLines(door.Path("DOOR32.SYS"))));
    door.WriteFile("DOOR32.SYS", CrLfText(lines));
    door.Start({.program = KlinkumBinary(), .arguments = {"DOOR.CFG"}, .line = LineKind::kInheritedSocket});
    EXPECT_EQ(door.WaitForExit(10000ms), 0) << door.ErrorOutput();
    EXPECT_EQ(door.ReadFile("PHAND.ERR").rfind("Porthand: ERROR #  52  in Line 130  ON ", 0), 0u)
        << door.ReadFile("PHAND.ERR");
    EXPECT_EQ(door.Received(), "");
  }
}

TEST(TcpPort, CallerPlaysAWholeGame) {
  if (FakeTimeLibrary().empty()) GTEST_SKIP() << "libfaketime is not installed";
  DoorProcess door;
  StartTcpCall(door, KlinkumBinary(), 10);
  ASSERT_TRUE(door.WaitForText("Turn Color On < Y/n >? ")) << door.Screen() << door.ErrorOutput();
  door.Type("y");
  int score = 0;
  PlayWholeGame(door, "JOHN", score);
  if (::testing::Test::HasFatalFailure()) return;
  EXPECT_EQ(SplitLines(door.ReadFile("Klinkum.BUL")).at(1), score > 0 ? Signed(score) + " ,John Doe" : " 0 ,NO NAME");
  std::vector<std::string> dropFile = SplitLines(door.ReadFile("DOOR.SYS"));
  ASSERT_GE(dropFile.size(), 19u);
  EXPECT_LT(std::atoi(dropFile[18].c_str()), 60);  // handed back with the minutes used
}

TEST(TcpPort, ListenerClosingEndsTheCallWithTheDropFileWritten) {
  DoorProcess door;
  StartTcpCall(door, DoorProbeBinary(), 1);
  ASSERT_TRUE(door.WaitForText("Your name? ")) << door.Screen() << door.ErrorOutput();
  door.Type("Ann");
  ASSERT_TRUE(door.WaitForText("Your name? Ann")) << door.Screen();
  const long millis = ExitMillisAfter(door, [&] { door.HangUp(); });
  std::cout << "[ figure ] TCP connection closed at a prompt: exit after " << millis << " ms\n";
  EXPECT_GE(millis, 0);
  EXPECT_LT(millis, 1000);
  EXPECT_EQ(SplitLines(door.ReadFile("DOOR.SYS")).size(), 52u);
  EXPECT_EQ(door.ReadFile("PHAND.ERR"), "");
}

TEST(TcpPort, NothingListeningIsAStartUpError) {
  const std::string port = std::to_string(FreeLoopbackPort());

  DoorProcess door;
  door.WriteFile("DOOR.CFG", CrLfText(ConfigLines(door.Path("DOOR.SYS"))));
  door.WriteFile("DOOR.SYS", CrLfText(DoorSysLines()));
  door.Start({.program = KlinkumBinary(), .arguments = {"DOOR.CFG", "/TCP:127.0.0.1:" + port}});
  EXPECT_EQ(door.WaitForExit(10000ms), 0) << door.ErrorOutput();
  EXPECT_EQ(door.ReadFile("PHAND.ERR").rfind("Porthand: ERROR #  68  in Line 15  ON ", 0), 0u)
      << door.ReadFile("PHAND.ERR");
  EXPECT_EQ(SplitLines(door.ReadFile("DOOR.SYS")), DoorSysLines());  // not written back
}

// No signal comes: the line alone says the caller is gone, in the middle
// of each of the game's timed pauses (about a second or two each).
TEST(LineClosedWithoutSignal, EveryTimedPauseEndsAtOnce) {
  struct Pause {
    const char* name;
    const char* keys;
    const char* shown;  // sent before the hang-up; nullptr: nothing waited for
    std::chrono::milliseconds after;
  } pauses[] = {
      {"the Invalid Input! wait (2 s)", "x\r", "Invalid Input!", 50ms},
      {"the power bar's second", "43\r", nullptr, 100ms},
      {"the animation's frames", "43\r", nullptr, 1050ms},
      {"the throw result's second", "43\r", " Point", 50ms},
  };
  struct Kind {
    const char* name;
    LineKind line;
  } kinds[] = {{"pty that is not the door's terminal", LineKind::kComPort},
               {"inherited socket", LineKind::kInheritedSocket},
               {"TCP connection", LineKind::kTcpListener}};
  for (const Kind& kind : kinds) {
    for (const Pause& pause : pauses) {
      SCOPED_TRACE(std::string(kind.name) + ", " + pause.name);
      DoorProcess door;
      if (kind.line == LineKind::kInheritedSocket) {
        StartSocketCall(door, KlinkumBinary(), 1);
      } else if (kind.line == LineKind::kTcpListener) {
        StartTcpCall(door, KlinkumBinary(), 1);
      } else {
        door.WriteFile("DOOR.CFG", CrLfText(ConfigLines(door.Path("DOOR.SYS"))));
        door.WriteFile("DOOR.SYS", CrLfText(DoorSysLines()));
        door.Start({.program = KlinkumBinary(), .arguments = {"DOOR.CFG"}});
      }
      if (kind.line != LineKind::kInheritedSocket) {
        ASSERT_TRUE(door.WaitForText("Turn Color On < Y/n >? ")) << door.Screen();
        door.Type("y");
      }
      ASSERT_NO_FATAL_FAILURE(SkipToTheGame(door, kind.line == LineKind::kInheritedSocket ? "Jo\xFFn" : "JOHN"));
      ASSERT_TRUE(door.WaitForText("To Determine The Force Of This Throw: ")) << door.Screen();
      const size_t sentBefore = door.Received().size();
      door.Type(pause.keys);
      if (pause.shown != nullptr) {
        ASSERT_TRUE(WaitForBytes(door, pause.shown, sentBefore)) << door.Screen();
      }
      std::this_thread::sleep_for(pause.after);
      const long millis = ExitMillisAfter(door, [&] { door.HangUp(); });
      std::cout << "[ figure ] " << kind.name << ", " << pause.name << ": exit after " << millis
                << " ms\n";
      EXPECT_GE(millis, 0);
      // The pauses have at least 0.8 s left when the line goes.
      EXPECT_LT(millis, 500);
    }
  }
}

}  // namespace
