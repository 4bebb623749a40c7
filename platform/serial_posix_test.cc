#include "platform/serial_posix.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <functional>

#include "platform/clock.h"
#include "platform/failure.h"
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
  EXPECT_EQ(CarrierLost(), 0);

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
      {"carrier test", [] { EXPECT_NE(CarrierLost(), 0); }},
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
    EXPECT_NE(CarrierLost(), 0);
    EXPECT_EQ(ReadChar(), 0);
    SendString("to nobody");
    SendString("again");
    EXPECT_EQ(EventsRaised, 1);
    EXPECT_NE(CarrierLost(), 0);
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
  EXPECT_NE(CarrierLost(), 0);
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
  EXPECT_EQ(CarrierLost(), 0);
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
  EXPECT_EQ(CarrierLost(), 0);
}

TEST_F(SerialPosixTest, HangUpSignalIsLostCarrierAtNextStep) {
  int result = InChild([&] {
    int16_t irq = 0;
    OpenPort(1, irq);
    SetNoCarrierHandler(CountEvent);
    EnableNoCarrierEvent(true);
    if (CarrierLost() != 0) return 1;
    raise(SIGHUP);
    if (CarrierLost() == 0) return 2;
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
