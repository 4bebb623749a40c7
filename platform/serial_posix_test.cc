#include "platform/serial_posix.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <pty.h>
#include <linux/kcmp.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <functional>

#include "platform/clock.h"
#include "platform/failure.h"
#include "platform/handed_line.h"
#include "platform/serial.h"
#include "platform/system.h"

namespace {

int EventsRaised = 0;
void CountEvent() {
  EventsRaised++;
  SendString("the handler's own output meets the dead line");
}

// A pseudo-terminal standing in for the modem's serial device.
void DrainHangupWakeFd() {
  const int fd = HangupWakeFd();
  if (fd < 0) return;
  pollfd p = {fd, POLLIN, 0};
  char bytes[64];
  while (poll(&p, 1, 0) == 1 && (p.revents & POLLIN) != 0 && read(fd, bytes, sizeof bytes) > 0) {
  }
}

class SerialPosixTest : public ::testing::Test {
 protected:
  void SetUp() override {
    EventsRaised = 0;
    // A hang-up signal raised in an earlier case's child wrote to the same
    // wake pipe; each case starts with it empty.
    DrainHangupWakeFd();
    char name[256];
    ASSERT_EQ(openpty(&Master, &Slave, name, nullptr, nullptr), 0);
    SlaveName = name;
    // As a BBS might leave it: cooked, echoing, hanging up on close.
    termios settings;
    tcgetattr(Slave, &settings);
    settings.c_lflag |= ICANON | ECHO | ISIG;
    settings.c_iflag |= ICRNL;
    settings.c_oflag |= OPOST;
    settings.c_cflag |= HUPCL;
    settings.c_cflag &= ~CRTSCTS;
    tcsetattr(Slave, TCSANOW, &settings);
    tcgetattr(Slave, &Before);
    setenv("COM1", SlaveName.c_str(), 1);
  }
  void TearDown() override {
    ClosePort();
    SetNoCarrierHandler(nullptr);
    EnableNoCarrierEvent(false);
    UseFossilFds(0, 1);
    if (Master >= 0) close(Master);
    close(Slave);
    unsetenv("COM1");
  }

  termios Now() const {
    termios settings;
    tcgetattr(Slave, &settings);
    return settings;
  }

  std::string ReadMaster(size_t count) const {
    std::string got;
    while (got.size() < count) {
      pollfd wait = {Master, POLLIN, 0};
      if (poll(&wait, 1, 5000) != 1) break;
      char buffer[256];
      ssize_t n = read(Master, buffer, sizeof buffer);
      if (n <= 0) break;
      got.append(buffer, static_cast<size_t>(n));
    }
    return got;
  }

  int16_t NextByte() const {
    for (int tries = 0; tries < 10; tries++) {
      int16_t byte = ReadChar();
      if (byte != 0) return byte;
      WaitForInputOrNextSecond();
    }
    return 0;
  }

  void ExpectAsBefore(const termios& now) const {
    EXPECT_EQ(now.c_iflag, Before.c_iflag);
    EXPECT_EQ(now.c_oflag, Before.c_oflag);
    EXPECT_EQ(now.c_cflag, Before.c_cflag);
    EXPECT_EQ(now.c_lflag, Before.c_lflag);
    EXPECT_EQ(0, memcmp(now.c_cc, Before.c_cc, sizeof now.c_cc));
  }

  // Runs `body` in a child process and returns its exit status.
  static int InChild(const std::function<int()>& body) {
    pid_t child = fork();
    if (child == 0) {
      try {
        _exit(body());
      } catch (...) {
        _exit(99);
      }
    }
    int status = -1;
    waitpid(child, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 100 + WTERMSIG(status);
  }

  int Master = -1;
  int Slave = -1;
  std::string SlaveName;
  termios Before;
};

TEST_F(SerialPosixTest, DirectModeRunsRawAndCarriesBytesBothWays) {
  int16_t irq = 4;
  OpenPort(1, irq);
  EXPECT_EQ(irq, 4);
  termios raw = Now();
  EXPECT_EQ(raw.c_lflag & (ICANON | ECHO | ISIG), 0u);
  EXPECT_EQ(raw.c_iflag & ICRNL, 0u);
  EXPECT_EQ(raw.c_oflag & OPOST, 0u);
  EXPECT_EQ(raw.c_cflag & HUPCL, 0u);
  EXPECT_NE(raw.c_cflag & CRTSCTS, 0u);
  EXPECT_NE(raw.c_iflag & IXON, 0u);
  EXPECT_NE(raw.c_iflag & IXOFF, 0u);
  // Zero line settings keep what the BBS left.
  EXPECT_EQ(raw.c_cflag & (CSIZE | PARENB), Before.c_cflag & (CSIZE | PARENB));
  EXPECT_EQ(cfgetospeed(&raw), cfgetospeed(&Before));

  EXPECT_EQ(ReadChar(), 0);
  SendString("Hello\r\n\xDB");
  EXPECT_EQ(ReadMaster(8), "Hello\r\n\xDB");
  ASSERT_EQ(write(Master, "a\r\xFF", 3), 3);
  EXPECT_EQ(NextByte(), 'a');
  EXPECT_EQ(NextByte(), '\r');
  EXPECT_EQ(NextByte(), 0xFF);
  EXPECT_EQ(ReadChar(), 0);
  EXPECT_FALSE(CarrierLost());

  ClosePort();
  ExpectAsBefore(Now());
}

TEST_F(SerialPosixTest, LongTextWaitsForTheLineToTakeIt) {
  int16_t irq = 0;
  OpenPort(1, irq, {.flowControl = 0});
  std::string text;
  for (int i = 0; i < 20000; i++) text += static_cast<char>('A' + i % 26);
  pid_t reader = fork();
  if (reader == 0) {
    std::string got = ReadMaster(text.size());
    _exit(got == text ? 0 : 1);
  }
  SendString(text);
  int status = -1;
  waitpid(reader, &status, 0);
  EXPECT_EQ(WEXITSTATUS(status), 0);
}

TEST_F(SerialPosixTest, HangUpIsLostCarrierAndRaisesEventOnce) {
  // Whichever call meets the hang-up first.
  struct Row {
    const char* name;
    std::function<void()> first;
  } rows[] = {
      {"carrier test", [] { EXPECT_TRUE(CarrierLost()); }},
      {"read", [] { EXPECT_EQ(ReadChar(), 0); }},
      {"write", [] { SendString("to nobody"); }},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    EventsRaised = 0;
    if (Master < 0) {
      close(Slave);
      char name[256];
      ASSERT_EQ(openpty(&Master, &Slave, name, nullptr, nullptr), 0);
      setenv("COM1", name, 1);
    }
    int16_t irq = 0;
    OpenPort(1, irq);
    SetNoCarrierHandler(CountEvent);
    EnableNoCarrierEvent(true);
    SendString("x");
    EXPECT_EQ(ReadMaster(1), "x");
    EXPECT_EQ(EventsRaised, 0);

    close(Master);
    Master = -1;
    row.first();
    EXPECT_TRUE(CarrierLost());
    EXPECT_EQ(ReadChar(), 0);
    SendString("to nobody");
    SendString("again");
    EXPECT_EQ(EventsRaised, 1);
    EXPECT_TRUE(CarrierLost());
    EXPECT_EQ(LineFd(), -1);
    ClosePort();
  }
}

TEST_F(SerialPosixTest, EndOfFileFromReadIsLostCarrier) {
  int pair[2];
  ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, pair), 0);
  UseFossilFds(pair[0], pair[0]);
  int16_t status = 0;
  OpenPort(1, status, {.fossil = true});
  ASSERT_EQ(status, 0x1954);
  ASSERT_EQ(write(pair[1], "k", 1), 1);
  shutdown(pair[1], SHUT_WR);
  // The byte sent before the hang-up may or may not still be seen; after it
  // the end of the stream must read as a gone caller, not as "no key".
  int16_t byte = ReadChar();
  if (byte != 0) {
    EXPECT_EQ(byte, 'k');
  }
  ReadChar();
  EXPECT_TRUE(CarrierLost());
  ClosePort();
  close(pair[0]);
  close(pair[1]);
}

TEST_F(SerialPosixTest, FossilModeUsesTheGivenLineAndRestoresIt) {
  UseFossilFds(Slave, Slave);
  int16_t status = 0;
  OpenPort(3, status, {.fossil = true});
  EXPECT_EQ(status, 0x1954);
  termios raw = Now();
  EXPECT_EQ(raw.c_lflag & (ICANON | ECHO), 0u);
  SendString("fossil");
  EXPECT_EQ(ReadMaster(6), "fossil");
  ASSERT_EQ(write(Master, "z", 1), 1);
  EXPECT_EQ(NextByte(), 'z');
  // The door reads and writes without waiting, the BBS's descriptor blocks.
  EXPECT_EQ(fcntl(Slave, F_GETFL) & O_NONBLOCK, 0);
  ClosePort();
  ExpectAsBefore(Now());
  // Our descriptors belong to the BBS: still open after the close.
  EXPECT_NE(fcntl(Slave, F_GETFD), -1);
}

TEST_F(SerialPosixTest, FossilModeWithoutLineAnswersNoDriver) {
  UseFossilFds(Slave, 987);
  int16_t status = 0;
  OpenPort(1, status, {.fossil = true});
  EXPECT_NE(status, 0x1954);
  EXPECT_FALSE(CarrierLost());
  SendString("nothing happens");
}

TEST_F(SerialPosixTest, DeviceThatCannotOpenRaisesFailure) {
  setenv("COM2", "/nonexistent/ttyX", 1);
  int16_t irq = 0;
  try {
    OpenPort(2, irq);
    ADD_FAILURE() << "no failure raised";
  } catch (const RunTimeFailure& failure) {
    EXPECT_EQ(failure.error, 68);
  }
  unsetenv("COM2");
  EXPECT_FALSE(CarrierLost());
}

TEST_F(SerialPosixTest, HangUpSignalIsLostCarrierAtNextStep) {
  int result = InChild([&] {
    int16_t irq = 0;
    OpenPort(1, irq);
    SetNoCarrierHandler(CountEvent);
    EnableNoCarrierEvent(true);
    if (CarrierLost()) return 1;
    raise(SIGHUP);
    if (!CarrierLost()) return 2;
    SendString("x");
    if (EventsRaised != 1) return 3;
    WaitForInputOrNextSecond();  // returns at once, the door acts on it
    return 0;
  });
  EXPECT_EQ(result, 0);
}

bool Readable(int fd) {
  pollfd p = {fd, POLLIN, 0};
  return poll(&p, 1, 0) == 1 && (p.revents & POLLIN) != 0;
}

// The wait looks at the flag before it polls; a signal in between must
// still end the poll, so it shows on the wake descriptor too.
TEST_F(SerialPosixTest, HangUpSignalWakesTheInputWait) {
  int result = InChild([&] {
    int16_t irq = 0;
    OpenPort(1, irq);
    if (HangupWakeFd() < 0 || Readable(HangupWakeFd())) return 1;
    raise(SIGHUP);
    if (!Readable(HangupWakeFd())) return 2;
    return 0;
  });
  EXPECT_EQ(result, 0);

  // A forked child's signal reaches the same descriptor; the wait empties
  // it so that later waits sleep again.
  ASSERT_EQ(InChild([] {
              raise(SIGHUP);
              return 0;
            }),
            0);
  ASSERT_TRUE(Readable(HangupWakeFd()));
  EXPECT_FALSE(HangupSignalled());
  WaitForInputOrNextSecond();
  EXPECT_FALSE(Readable(HangupWakeFd()));
}

TEST_F(SerialPosixTest, TerminationWithoutLineEndsTheProgram) {
  int result = InChild([] {
    raise(SIGTERM);
    WaitForInputOrNextSecond();
    return 1;
  });
  EXPECT_EQ(result, 0);
}

TEST_F(SerialPosixTest, EveryProgramEndGivesTheLineBack) {
  struct Row {
    const char* name;
    std::function<void()> end;
  } rows[] = {
      {"EndProgram", [] { EndProgram(); }},
      {"plain exit", [] { std::exit(0); }},
      {"uncaught failure", []() noexcept { RaiseFailure(5); }},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    int result = InChild([&] {
      int16_t irq = 0;
      OpenPort(1, irq);
      row.end();
      return 1;
    });
    EXPECT_NE(result, 1);
    ExpectAsBefore(Now());
  }
}

}  // namespace

namespace {

// Closing the door's descriptor would hang the pty up for the BBS side
// (its reads fail with EIO) when the door's is the only slave one: the
// re-open keeps the very same open file and puts the settings back on it.
TEST_F(SerialPosixTest, IdleReopenOnAPtyKeepsTheDescriptorOpen) {
  int16_t irq = 0;
  OpenPort(1, irq);
  const int fd = LineFd();
  const int sameFile = dup(fd);
  termios raw = Now();
  // Something stirred the line's settings meanwhile.
  termios stirred = raw;
  stirred.c_lflag |= ECHO | ICANON;
  tcsetattr(fd, TCSANOW, &stirred);
  EXPECT_TRUE(ReopenLineInPlace());
  EXPECT_EQ(LineFd(), fd);
  EXPECT_EQ(syscall(SYS_kcmp, getpid(), getpid(), KCMP_FILE, sameFile, LineFd()), 0);
  EXPECT_EQ(Now().c_lflag, raw.c_lflag);
  SendString("still here");
  EXPECT_EQ(ReadMaster(10), "still here");
  close(sameFile);
}

// DOOR32.SYS comm type 1: the BBS's own open device, not a name.
// A pty has no DCD: the door cannot tell from it whether a caller is there.
TEST_F(SerialPosixTest, APtyHasNoModemLinesAndIsNamedForTheLog) {
  int16_t irq = 0;
  OpenPort(1, irq);
  EXPECT_FALSE(PortHasModemLines());
  EXPECT_EQ(PortDeviceName(), SlaveName);
  ClosePort();
  EXPECT_FALSE(PortHasModemLines());
  EXPECT_EQ(PortDeviceName(), "");
}

TEST_F(SerialPosixTest, InheritedSerialDeviceIsDrivenRawAndLeftOpen) {
  unsetenv("COM1");  // nothing to open by name
  UseInheritedLine(Slave, false);
  int16_t irq = 0;
  OpenPort(1, irq);
  // The very device, through a description of the door's own: the BBS's
  // stays blocking.
  struct stat line, inherited;
  ASSERT_EQ(fstat(LineFd(), &line), 0);
  ASSERT_EQ(fstat(Slave, &inherited), 0);
  EXPECT_EQ(line.st_rdev, inherited.st_rdev);
  EXPECT_EQ(fcntl(Slave, F_GETFL) & O_NONBLOCK, 0);
  EXPECT_EQ(Now().c_lflag & (ICANON | ECHO | ISIG), 0u);
  SendString("A\xFF");
  EXPECT_EQ(ReadMaster(2), "A\xFF");  // no telnet on a serial line
  ASSERT_EQ(write(Master, "\xFF\xFB", 2), 2);
  EXPECT_EQ(NextByte(), 0xFF);
  EXPECT_EQ(NextByte(), 0xFB);
  EXPECT_TRUE(ReopenLineInPlace());
  const int own = LineFd();
  ClosePort();
  ExpectAsBefore(Now());
  EXPECT_TRUE(IsOpenDescriptor(Slave));
  EXPECT_FALSE(own != Slave && IsOpenDescriptor(own));
}

TEST_F(SerialPosixTest, IdleReopenOfAFossilLineIsTheUsualOne) {
  UseFossilFds(Slave, Slave);
  int16_t status = 0;
  OpenPort(1, status, {.fossil = true});
  EXPECT_FALSE(ReopenLineInPlace());
}

class HandedLineTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, Ends), 0); }
  void TearDown() override {
    ClosePort();
    for (int fd : Ends)
      if (fd >= 0) close(fd);
  }
  std::string Peer(size_t count) const {
    std::string got;
    while (got.size() < count) {
      pollfd wait = {Ends[0], POLLIN, 0};
      if (poll(&wait, 1, 5000) != 1) break;
      char buffer[256];
      ssize_t n = read(Ends[0], buffer, sizeof buffer);
      if (n <= 0) break;
      got.append(buffer, static_cast<size_t>(n));
    }
    return got;
  }
  std::string Keys() const {
    std::string keys;
    for (int tries = 0; tries < 50; tries++) {
      for (int16_t byte; (byte = ReadChar()) != 0;) keys += static_cast<char>(byte);
      pollfd wait = {Ends[1], POLLIN, 0};
      if (poll(&wait, 1, 20) == 0 && !keys.empty()) break;
    }
    return keys;
  }
  int Ends[2] = {-1, -1};  // the caller's end, the end the door inherits
};

// A BBS that took the telnet layer off: bytes pass as they are.
TEST_F(HandedLineTest, RawSocketCarries255AsOneByteBothWays) {
  UseInheritedLine(Ends[1], false);
  int16_t irq = 0;
  OpenPort(1, irq);
  SendString("A\xFF" "B");
  EXPECT_EQ(Peer(3), "A\xFF" "B");
  ASSERT_EQ(write(Ends[0], "4\xFF\xFB" "3\r\n", 6), 6);
  EXPECT_EQ(Keys(), "4\xFF\xFB" "3\r\n");
  EXPECT_EQ(PortDeviceName(), "descriptor " + std::to_string(Ends[1]));
}

TEST_F(HandedLineTest, InheritedSocketSpeaksTelnetAndStaysTheBbss) {
  EXPECT_TRUE(IsConnectedSocket(Ends[1]));
  EXPECT_FALSE(IsConnectedSocket(-1));
  int unbound = socket(AF_INET, SOCK_STREAM, 0);
  EXPECT_FALSE(IsConnectedSocket(unbound));
  close(unbound);
  int pipeEnds[2];
  ASSERT_EQ(pipe(pipeEnds), 0);
  EXPECT_FALSE(IsConnectedSocket(pipeEnds[0]));
  EXPECT_TRUE(IsOpenDescriptor(pipeEnds[0]));
  close(pipeEnds[0]);
  close(pipeEnds[1]);

  UseInheritedLine(Ends[1], true);
  int16_t irq = 0;
  OpenPort(1, irq);
  EXPECT_EQ(LineFd(), Ends[1]);
  // Not handed on to the sysop's shell.
  EXPECT_NE(fcntl(Ends[1], F_GETFD) & FD_CLOEXEC, 0);
  SendString("A\xFF" "B");
  EXPECT_EQ(Peer(4), "A\xFF\xFF" "B");
  const std::string typed = std::string("4\xFF\xFD\x01\xFF\xFA\x18\x00xterm\xFF\xF0\xFF\xFF" "3\r\n", 20);
  ASSERT_EQ(write(Ends[0], typed.data(), typed.size()), static_cast<ssize_t>(typed.size()));
  EXPECT_EQ(Keys(), "4\xFF" "3\r");
  EXPECT_FALSE(CarrierLost());
  ClosePort();
  // Left open and as it was, for the BBS.
  EXPECT_TRUE(IsConnectedSocket(Ends[1]));
  EXPECT_EQ(fcntl(Ends[1], F_GETFL) & O_NONBLOCK, 0);
  ASSERT_EQ(write(Ends[1], "x", 1), 1);
  EXPECT_EQ(Peer(1), "x");
}

TEST_F(HandedLineTest, PeerGoneIsLostCarrierWithoutASignal) {
  struct Case {
    const char* name;
    std::function<void(int)> end;
  } cases[] = {
      {"closed", [](int fd) { close(fd); }},
      {"shut down for writing", [](int fd) { shutdown(fd, SHUT_WR); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TearDown();
    SetUp();
    UseInheritedLine(Ends[1], true);
    int16_t irq = 0;
    OpenPort(1, irq);
    EXPECT_FALSE(CarrierLost());
    c.end(Ends[0]);
    if (std::string(c.name) == "closed") Ends[0] = -1;
    EXPECT_TRUE(CarrierLost());
    // A pause ends at once too.
    WaitSeconds(3);
    EXPECT_FALSE(HangupSignalled());
  }
}

TEST_F(HandedLineTest, TcpConnectionIsRawAndClosedAtTheEnd) {
  int listener = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in at{};
  at.sin_family = AF_INET;
  at.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof at;
  ASSERT_EQ(bind(listener, reinterpret_cast<sockaddr*>(&at), sizeof at), 0);
  ASSERT_EQ(listen(listener, 1), 0);
  ASSERT_EQ(getsockname(listener, reinterpret_cast<sockaddr*>(&at), &length), 0);
  const std::string port = std::to_string(ntohs(at.sin_port));

  ConnectTcpLine("127.0.0.1", port);
  int16_t irq = 0;
  OpenPort(1, irq);
  int caller = accept(listener, nullptr, nullptr);
  ASSERT_GE(caller, 0);
  SendString("A\xFF" "B");
  char got[8] = {};
  ASSERT_EQ(read(caller, got, sizeof got), 3);
  EXPECT_EQ(std::string(got, 3), "A\xFF" "B");
  ASSERT_EQ(write(caller, "\xFF\xFD\x01", 3), 3);  // no telnet here: bytes as sent
  std::string keys;
  for (int tries = 0; tries < 50 && keys.size() < 3; tries++) {
    int16_t byte = ReadChar();
    pollfd wait = {LineFd(), POLLIN, 0};
    if (byte != 0) {
      keys += static_cast<char>(byte);
    } else {
      poll(&wait, 1, 20);
    }
  }
  EXPECT_EQ(keys, "\xFF\xFD\x01");
  EXPECT_TRUE(ReopenLineInPlace());
  ClosePort();
  EXPECT_EQ(read(caller, got, sizeof got), 0);  // our own end is closed
  close(caller);
  close(listener);

  // Nothing listens there any more.
  int16_t raised = 0;
  try {
    ConnectTcpLine("127.0.0.1", port);
  } catch (const RunTimeFailure& failure) {
    raised = failure.error;
  }
  EXPECT_EQ(raised, 68);
}

}  // namespace
