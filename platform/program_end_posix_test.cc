// However the program ends, the caller's line and the sysop's terminal come
// back as they were found: a BBS that gets its port or its console back in
// raw mode, cursor hidden, cannot go on.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>

#include "platform/console.h"
#include "platform/console_posix.h"
#include "platform/failure.h"
#include "platform/serial.h"
#include "platform/system.h"

namespace klinkum {

namespace {

// One pseudo-terminal for the caller's line, one for the sysop's terminal.
class ProgramEndTest : public ::testing::Test {
 protected:
  struct Pty {
    int Master = -1;
    int Slave = -1;
    std::string Name;
    termios Before{};
  };

  void SetUp() override {
    for (Pty* pty : {&Line, &Terminal}) {
      char name[256];
      ASSERT_EQ(openpty(&pty->Master, &pty->Slave, name, nullptr, nullptr), 0);
      pty->Name = name;
      termios settings;
      tcgetattr(pty->Slave, &settings);
      settings.c_lflag |= ICANON | ECHO | ISIG;
      settings.c_oflag |= OPOST;
      tcsetattr(pty->Slave, TCSANOW, &settings);
      tcgetattr(pty->Slave, &pty->Before);
    }
    setenv("COM1", Line.Name.c_str(), 1);
  }
  void TearDown() override {
    for (Pty* pty : {&Line, &Terminal}) {
      close(pty->Master);
      close(pty->Slave);
    }
    unsetenv("COM1");
  }

  static void ExpectAsBefore(const Pty& pty) {
    termios now;
    tcgetattr(pty.Slave, &now);
    EXPECT_EQ(now.c_iflag, pty.Before.c_iflag);
    EXPECT_EQ(now.c_oflag, pty.Before.c_oflag);
    EXPECT_EQ(now.c_cflag, pty.Before.c_cflag);
    EXPECT_EQ(now.c_lflag, pty.Before.c_lflag);
    EXPECT_EQ(0, memcmp(now.c_cc, pty.Before.c_cc, sizeof now.c_cc));
  }

  static std::string Drain(int fd) {
    std::string seen;
    for (;;) {
      pollfd p = {fd, POLLIN, 0};
      if (poll(&p, 1, 50) <= 0) return seen;
      char buffer[4096];
      ssize_t n = read(fd, buffer, sizeof buffer);
      if (n <= 0) return seen;
      seen.append(buffer, static_cast<size_t>(n));
    }
  }

  Pty Line;
  Pty Terminal;
};

// The child's exit code when the end did not end it.
constexpr int kCarriedOn = 77;

// A write to a page nobody may touch: a real fault, not a sent signal.
void Fault() {
  void* page = mmap(nullptr, 4096, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  *static_cast<volatile char*>(page) = 1;
}

TEST_F(ProgramEndTest, EveryEndGivesTheLineAndTheTerminalBack) {
  // `signal` is how the child must end; 0: by exit code 0, -1: not checked
  // (a sanitizer reports a fault and exits in its own way).
  struct Row {
    const char* name;
    std::function<void()> end;
    int signal;
  } rows[] = {
      {"EndProgram", [] { EndProgram(); }, 0},
      {"plain exit", [] { std::exit(0); }, 0},
      {"uncaught failure", []() noexcept { RaiseFailure(5); }, SIGABRT},
      {"abort", [] { std::abort(); }, SIGABRT},
      {"interrupt signal", [] { raise(SIGINT); }, SIGINT},
      {"fault signal sent", [] { raise(SIGSEGV); }, -1},
      {"real fault", Fault, -1},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    pid_t child = fork();
    if (child == 0) {
      int quiet = open("/dev/null", O_WRONLY);
      dup2(quiet, 2);
      AttachLocalTerminalFds(Terminal.Slave, Terminal.Slave);
      OpenPort(1);
      ConsoleShowCursor(false);
      ConsoleWrite("last words");  // not drawn yet: no wait came
      row.end();
      _exit(kCarriedOn);
    }
    int status = 0;
    EXPECT_EQ(waitpid(child, &status, 0), child);
    if (row.signal == 0) {
      EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    } else if (row.signal > 0) {
      EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == row.signal) << status;
    } else {
      EXPECT_FALSE(WIFEXITED(status) && WEXITSTATUS(status) == kCarriedOn) << "carried on after the end";
    }
    ExpectAsBefore(Line);
    ExpectAsBefore(Terminal);
    // The last screen drawn, then cursor shown and line wrap back on.
    std::string drawn = Drain(Terminal.Master);
    size_t leave = drawn.rfind("\x1B[0m\x1B[?25h\x1B[?7h");
    EXPECT_NE(leave, std::string::npos);
    if (leave != std::string::npos) {
      EXPECT_LT(drawn.find("last words"), leave);
      EXPECT_EQ(drawn.find("\x1B[?25l", leave), std::string::npos);
    }
    Drain(Line.Master);
  }
}

}  // namespace

}  // namespace klinkum
