#include "platform/console_posix.h"

#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <termios.h>
#include <unistd.h>

#include <csignal>

#include <string>
#include <vector>

#include "platform/clock.h"

#include "platform/console.h"
#include "platform/local_screen.h"

namespace {

// A pseudo-terminal standing in for the sysop's terminal window: the door
// gets the slave, the test reads the drawing and types on the master.
class ConsolePosixTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(openpty(&Master, &Slave, nullptr, nullptr, nullptr), 0);
    termios settings;
    tcgetattr(Slave, &settings);
    settings.c_lflag |= ICANON | ECHO | ISIG;
    tcsetattr(Slave, TCSANOW, &settings);
    RestoreLocalTerminal();
    ResetLocalScreen();
  }
  void TearDown() override {
    RestoreLocalTerminal();
    if (Master >= 0) close(Master);
    close(Slave);
  }

  termios Settings() const {
    termios settings;
    tcgetattr(Slave, &settings);
    return settings;
  }

  // What the terminal received, until `expected` shows (or 2 s pass).
  std::string ReadUntil(const std::string& expected) {
    std::string seen;
    while (seen.find(expected) == std::string::npos) {
      pollfd p = {Master, POLLIN, 0};
      if (poll(&p, 1, 2000) <= 0) break;
      char buffer[4096];
      ssize_t n = read(Master, buffer, sizeof buffer);
      if (n <= 0) break;
      seen.append(buffer, static_cast<size_t>(n));
    }
    return seen;
  }

  // Everything received so far.
  std::string Drain() {
    std::string seen;
    for (;;) {
      pollfd p = {Master, POLLIN, 0};
      if (poll(&p, 1, 50) <= 0) return seen;
      char buffer[4096];
      ssize_t n = read(Master, buffer, sizeof buffer);
      if (n <= 0) return seen;
      seen.append(buffer, static_cast<size_t>(n));
    }
  }

  void Type(const std::string& bytes) {
    ASSERT_EQ(write(Master, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
  }

  // The next key, waiting for the typed bytes to arrive.
  std::string NextKey() {
    for (int i = 0; i < 100; ++i) {
      std::string key = ReadLocalKey();
      if (!key.empty()) return key;
      pollfd p = {Slave, POLLIN, 0};
      poll(&p, 1, 20);
    }
    return "";
  }

  int Master = -1;
  int Slave = -1;
};

using AttachLocalTerminalTest = ConsolePosixTest;

TEST_F(AttachLocalTerminalTest, RawWhileAttachedRestoredAtEnd) {
  AttachLocalTerminalFds(Slave, Slave);
  EXPECT_EQ(LocalKeyboardFd(), Slave);
  termios raw = Settings();
  EXPECT_EQ(raw.c_lflag & (ICANON | ECHO | ISIG), 0u);
  EXPECT_EQ(raw.c_iflag & ICRNL, 0u);
  EXPECT_EQ(raw.c_cc[VMIN], 0);
  Drain();

  RestoreLocalTerminal();
  termios back = Settings();
  EXPECT_NE(back.c_lflag & ICANON, 0u);
  EXPECT_NE(back.c_lflag & ECHO, 0u);
  std::string leaving = Drain();
  EXPECT_NE(leaving.find("\x1B[?25h"), std::string::npos);
  EXPECT_NE(leaving.find("\x1B[0m"), std::string::npos);
  EXPECT_EQ(LocalKeyboardFd(), -1);

  RestoreLocalTerminal();  // twice is harmless
  EXPECT_EQ(Drain(), "");
  ConsoleWrite("nothing drawn now");
  EXPECT_EQ(Drain(), "");
}

TEST_F(AttachLocalTerminalTest, ReleasedBeforeTheFirstWaitNothingIsDrawn) {
  const termios found = Settings();
  AttachLocalTerminalFds(Slave, Slave);
  ConsoleWrite("the sysop's screen");
  ReleaseLocalTerminal();
  EXPECT_EQ(LocalKeyboardFd(), -1);
  EXPECT_EQ(Drain(), "");
  const termios back = Settings();
  EXPECT_EQ(back.c_lflag, found.c_lflag);
  EXPECT_EQ(back.c_iflag, found.c_iflag);
  RestoreLocalTerminal();
  DrawLocalTerminal();
  EXPECT_EQ(Drain(), "");
}

// A start that fails before the first wait still shows why.
TEST_F(AttachLocalTerminalTest, RestoredBeforeTheFirstWaitShowsTheScreen) {
  AttachLocalTerminalFds(Slave, Slave);
  ConsoleWrite("Configuration error!");
  RestoreLocalTerminal();
  const std::string drawn = Drain();
  EXPECT_NE(drawn.find("\x1B[2J"), std::string::npos);
  EXPECT_NE(drawn.find("Configuration error!"), std::string::npos);
}

TEST_F(AttachLocalTerminalTest, NoTerminalKeepsTheScreenOnly) {
  int pipeFds[2];
  ASSERT_EQ(pipe(pipeFds), 0);
  AttachLocalTerminalFds(pipeFds[0], pipeFds[1]);
  AttachLocalTerminal(false);
  EXPECT_EQ(LocalKeyboardFd(), -1);
  ConsoleWrite("kept");
  ConsoleBeep();
  EXPECT_EQ(LocalScreenRowText(1).substr(0, 4), "kept");
  EXPECT_EQ(ReadLocalKey(), "");
  pollfd p = {pipeFds[0], POLLIN, 0};
  EXPECT_EQ(poll(&p, 1, 0), 0);
  close(pipeFds[0]);
  close(pipeFds[1]);
}

using RenderLocalScreenTest = ConsolePosixTest;

// Nothing before the first wait: a start that ends before it leaves the
// terminal as it was found.
TEST_F(RenderLocalScreenTest, TheFirstWaitDrawsTheWholeScreen) {
  ConsoleWrite("\x1B[1;37;44mBefore\x1B[25;1Hbottom");
  AttachLocalTerminalFds(Slave, Slave);
  EXPECT_EQ(Drain(), "");
  DrawLocalTerminal();
  std::string drawn = ReadUntil("bottom");
  EXPECT_NE(drawn.find("\x1B[2J"), std::string::npos);
  EXPECT_NE(drawn.find("\x1B[0;97;44mBefore"), std::string::npos);
  EXPECT_NE(drawn.find("\x1B[?7l"), std::string::npos);  // no scrolling at 25,80
}

TEST_F(RenderLocalScreenTest, SendsOnlyChangedCellsInUtf8AndPcColours) {
  AttachLocalTerminalFds(Slave, Slave);
  DrawLocalTerminal();
  Drain();
  struct Row {
    const char* name;
    int16_t row, col;
    uint8_t character, attribute;
    std::string expected;
  } rows[] = {
      {"full block, yellow on blue", 3, 5, 0xDB, 0x1E, "\x1B[3;5H\x1B[0;93;44m\xE2\x96\x88"},
      {"up arrow glyph, dark red", 4, 1, 0x18, 0x04, "\x1B[4;1H\x1B[0;31;40m\xE2\x86\x91"},
      {"blink, light red", 5, 80, 0x03, 0x8C, "\x1B[5;80H\x1B[0;5;91;40m\xE2\x99\xA5"},
      {"NUL as a blank, black on grey", 6, 2, 0x00, 0x70, "\x1B[0;30;47m "},
      {"upper half", 7, 7, 0x82, 0x07, "\xC3\xA9"},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.name);
    ConsolePutCell(r.row, r.col, r.character, r.attribute);
    DrawLocalTerminal();
    std::string drawn = ReadUntil(r.expected);
    EXPECT_NE(drawn.find(r.expected), std::string::npos);
    EXPECT_LT(drawn.size(), 40u);  // one cell and the cursor, not the screen
  }
  ConsolePutCell(3, 5, 0xDB, 0x1E);  // unchanged: nothing to send
  DrawLocalTerminal();
  EXPECT_EQ(Drain(), "");
}

TEST_F(RenderLocalScreenTest, CursorFollowsTheVirtualScreen) {
  AttachLocalTerminalFds(Slave, Slave);
  Drain();
  ConsoleShowCursor(false);
  DrawLocalTerminal();
  EXPECT_NE(ReadUntil("\x1B[?25l").find("\x1B[?25l"), std::string::npos);
  ConsoleSetCursor(12, 34);
  DrawLocalTerminal();
  EXPECT_NE(ReadUntil("\x1B[12;34H").find("\x1B[12;34H"), std::string::npos);
  ConsoleBeep();
  EXPECT_NE(ReadUntil("\a").find('\a'), std::string::npos);
}

// The status line's refresh: its rows blanked, then the texts put cell by
// cell, the cursor hidden meanwhile. The terminal must get the settled
// result at the next wait, as one write of what differs: a blanked cell
// whose text comes back unchanged is never sent.
TEST_F(RenderLocalScreenTest, ARedrawReachesTheTerminalAtTheNextWaitAsOneWrite) {
  // Each write arrives as one message.
  int out[2];
  ASSERT_EQ(socketpair(AF_UNIX, SOCK_SEQPACKET, 0, out), 0);
  auto writes = [&] {
    std::vector<std::string> seen;
    pollfd p = {out[0], POLLIN, 0};
    while (poll(&p, 1, 50) > 0) {
      char buffer[65536];
      ssize_t n = read(out[0], buffer, sizeof buffer);
      if (n <= 0) break;
      seen.emplace_back(buffer, static_cast<size_t>(n));
    }
    return seen;
  };
  auto putText = [](int16_t col, const std::string& text) {
    for (size_t i = 0; i < text.size(); ++i)
      ConsolePutCell(24, static_cast<int16_t>(col + i), static_cast<uint8_t>(text[i]), 0x70);
  };
  auto redraw = [&](const std::string& timeLeft) {
    ConsoleShowCursor(false);
    for (int16_t col = 1; col <= 80; ++col) ConsolePutCell(24, col, ' ', 0x70);
    putText(1, "JOHN DOE");
    putText(60, "Time Left: " + timeLeft);
    ConsoleSetCursor(5, 10);
    ConsoleShowCursor(true);
  };
  struct Row {
    const char* name;
    void (*wait)();
  } rows[] = {
      {"short pause", [] { PauseMilliseconds(1); }},
      // A key typed beforehand ends the wait at once.
      {"input wait", [] { WaitForInputOrNextSecond(); }},
  };
  redraw("30");
  AttachLocalTerminalFds(Slave, out[1]);
  DrawLocalTerminal();
  writes();
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    redraw("29");
    EXPECT_TRUE(writes().empty()) << "drawn before the wait";
    Type("k");
    row.wait();
    std::vector<std::string> seen = writes();
    ASSERT_EQ(seen.size(), 1u);
    // The colour is sent only when the last cell drawn had another.
    std::string drawn = seen[0];
    if (size_t colour = drawn.find("\x1B[0;30;47m"); colour != std::string::npos)
      drawn.erase(colour, 10);
    EXPECT_EQ(drawn, "\x1B[24;71H29\x1B[5;10H");
    redraw("30");
    row.wait();
    EXPECT_EQ(writes().size(), 1u);
    Drain();
    while (!ReadLocalKey().empty()) {
    }
  }
  RestoreLocalTerminal();
  close(out[0]);
  close(out[1]);
}

using ReadLocalKeyTest = ConsolePosixTest;

TEST_F(ReadLocalKeyTest, TypedSequencesArriveAsPcKeys) {
  AttachLocalTerminalFds(Slave, Slave);
  EXPECT_EQ(ReadLocalKey(), "");
  Type("\x1BOP");
  EXPECT_EQ(NextKey(), std::string("\0\x3B", 2));
  Type("q\x1B[A\r\x7F");
  EXPECT_EQ(NextKey(), "q");
  EXPECT_EQ(NextKey(), std::string("\0\x48", 2));
  EXPECT_EQ(NextKey(), "\r");
  EXPECT_EQ(NextKey(), "\b");
  Type("\x1B");
  EXPECT_EQ(NextKey(), "\x1B");
  Type("\x1Bx\xC3\xA4");
  EXPECT_EQ(NextKey(), std::string("\0\x2D", 2));
  EXPECT_EQ(NextKey(), "\x84");
  EXPECT_EQ(ReadLocalKey(), "");
}

TEST_F(ReadLocalKeyTest, KeysBeyondTheFirstStayReadableOnTheDescriptor) {
  AttachLocalTerminalFds(Slave, Slave);
  Type("ab");
  EXPECT_EQ(NextKey(), "a");
  EXPECT_FALSE(LocalKeyWaiting());
  pollfd p = {LocalKeyboardFd(), POLLIN, 0};
  EXPECT_EQ(poll(&p, 1, 0), 1);  // the input wait will wake for "b"
  EXPECT_EQ(ReadLocalKey(), "b");
}

TEST_F(ReadLocalKeyTest, HungUpTerminalIsLetGo) {
  AttachLocalTerminalFds(Slave, Slave);
  Drain();
  close(Master);
  Master = -1;
  EXPECT_EQ(ReadLocalKey(), "");
  EXPECT_EQ(LocalKeyboardFd(), -1);  // the input wait must not poll it
  ConsoleWrite("drawn nowhere");
}

TEST_F(ConsolePosixTest, SuspendGivesNormalModeResumeRedraws) {
  ConsoleWrite("screen text");
  AttachLocalTerminalFds(Slave, Slave);
  Drain();
  SuspendLocalTerminal();
  EXPECT_NE(Settings().c_lflag & ICANON, 0u);
  std::string suspended = Drain();
  EXPECT_NE(suspended.find("\x1B[2J"), std::string::npos);
  EXPECT_NE(suspended.find("\x1B[?25h"), std::string::npos);
  ConsoleWrite(" more");  // while the shell runs nothing is drawn or read
  EXPECT_EQ(ReadLocalKey(), "");
  EXPECT_EQ(Drain(), "");

  ResumeLocalTerminal();
  EXPECT_EQ(Settings().c_lflag & ICANON, 0u);
  EXPECT_NE(ReadUntil("screen text more").find("screen text more"), std::string::npos);
}

bool Readable(int fd) {
  pollfd p = {fd, POLLIN, 0};
  return fd >= 0 && poll(&p, 1, 0) == 1 && (p.revents & POLLIN) != 0;
}

// SIGWINCH wakes the input wait through the descriptor; the next drawing
// takes the new size and empties it, so later waits sleep again. Resized
// during the shell, the screen comes back at the size it has then.
TEST_F(ConsolePosixTest, AResizeIsDrawnAtTheNewSizeAndLetsTheWaitSleepAgain) {
  winsize size = {};
  size.ws_row = 25;
  size.ws_col = 80;
  ASSERT_EQ(ioctl(Master, TIOCSWINSZ, &size), 0);
  ConsoleWrite("\x1B[24;1Hstatus row");
  AttachLocalTerminalFds(Slave, Slave);
  EXPECT_EQ(ReadUntil("status row").find("too small"), std::string::npos);
  EXPECT_FALSE(Readable(LocalResizeFd()));

  size.ws_row = 20;
  size.ws_col = 60;
  ASSERT_EQ(ioctl(Master, TIOCSWINSZ, &size), 0);
  raise(SIGWINCH);
  EXPECT_TRUE(Readable(LocalResizeFd()));
  DrawLocalTerminal();
  std::string drawn = ReadUntil("status row");
  EXPECT_NE(drawn.find("\x1B[2J"), std::string::npos);
  // Cut at the window's 60 columns.
  EXPECT_NE(drawn.find(std::string(" Window 60x20 is too small for 80x25: rows and columns are cut")
                           .substr(0, 60)),
            std::string::npos);
  EXPECT_NE(drawn.find("\x1B[19;1H\x1B[0;97;40mstatus row"), std::string::npos) << drawn;
  EXPECT_FALSE(Readable(LocalResizeFd()));

  SuspendLocalTerminal();
  size.ws_row = 24;
  size.ws_col = 80;
  ASSERT_EQ(ioctl(Master, TIOCSWINSZ, &size), 0);
  raise(SIGWINCH);
  Drain();
  ResumeLocalTerminal();
  drawn = ReadUntil("status row");
  EXPECT_NE(drawn.find(" Window 80x24 is too small for 80x25: rows are cut"), std::string::npos);
  EXPECT_FALSE(Readable(LocalResizeFd()));
  DrawLocalTerminal();
  EXPECT_EQ(Drain(), "");
}

}  // namespace
