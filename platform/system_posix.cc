// The rest of the operating system on POSIX: version, environment, the
// sysop's shell and the end of the program.
#include "platform/system.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>

#include "platform/console_posix.h"
#include "platform/failure.h"
#include "platform/program_end.h"
#include "platform/serial.h"
#include "platform/serial_posix.h"

namespace klinkum {

namespace {

// The child's side: the local terminal as its standard streams, signals as
// a fresh program expects them. Reports a failed exec through `report`.
[[noreturn]] void StartShell(int terminal, int report, const char* shell) {
  for (int fd = 0; fd <= 2; fd++)
    if (terminal != fd) dup2(terminal, fd);
  if (terminal > 2) close(terminal);
  for (int sig : {SIGHUP, SIGTERM, SIGINT, SIGQUIT, SIGPIPE}) signal(sig, SIG_DFL);
  sigset_t none;
  sigemptyset(&none);
  sigprocmask(SIG_SETMASK, &none, nullptr);
  execl(shell, shell, static_cast<char*>(nullptr));
  int err = errno;
  ssize_t ignored = write(report, &err, sizeof err);
  (void)ignored;
  _exit(127);
}

// A job-control shell makes its own group the terminal's foreground; one
// that died without handing it back would leave us stopped on the next
// terminal call.
void TakeBackTerminal(int terminal) {
  if (tcgetpgrp(terminal) < 0 || tcgetpgrp(terminal) == getpgrp()) return;
  struct sigaction ignore = {}, old = {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  sigaction(SIGTTOU, &ignore, &old);
  tcsetpgrp(terminal, getpgrp());
  sigaction(SIGTTOU, &old, nullptr);
}

}  // namespace

DosVersion GetDosVersion() { return {.major = 5, .minor = 0}; }

int RunProgram(const std::vector<std::string>& argv, const std::string& variable,
               const std::string& value) {
  if (argv.empty()) return -1;
  std::vector<char*> args;
  for (const std::string& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
  args.push_back(nullptr);
  std::fflush(nullptr);
  pid_t child = fork();
  if (child < 0) return -1;
  if (child == 0) {
    int none = open("/dev/null", O_RDONLY);
    if (none >= 0 && none != 0) {
      dup2(none, 0);
      close(none);
    }
    for (int sig : {SIGHUP, SIGTERM, SIGINT, SIGQUIT, SIGPIPE}) signal(sig, SIG_DFL);
    sigset_t empty;
    sigemptyset(&empty);
    sigprocmask(SIG_SETMASK, &empty, nullptr);
    setenv(variable.c_str(), value.c_str(), 1);
    execvp(args[0], args.data());
    _exit(127);
  }
  int status = 0;
  while (waitpid(child, &status, 0) < 0) {
    if (errno != EINTR) return -1;
  }
  if (!WIFEXITED(status)) return -1;
  return WEXITSTATUS(status) == 127 ? -1 : WEXITSTATUS(status);
}

std::string GetEnv(const std::string& name) {
  const char* value = std::getenv(name.c_str());
  return value ? value : "";
}

void RunShell() {
  // Only the sysop's own terminal may get a shell, never the caller's line.
  int terminal = LocalKeyboardFd();
  if (terminal < 0) return;
  const char* shell = std::getenv("SHELL");
  if (shell == nullptr || *shell == '\0') shell = "/bin/sh";

  int report[2];
  if (pipe2(report, O_CLOEXEC) != 0) RaiseFailure(ErrorNumberForErrno(errno));
  SuspendLocalTerminal();
  std::fflush(nullptr);
  pid_t child = fork();
  if (child == 0) StartShell(terminal, report[1], shell);
  int err = child < 0 ? errno : 0;
  close(report[1]);

  // The sysop's Ctrl-C and Ctrl-\ in the shell reach us too; they are his.
  struct sigaction ignore = {}, oldInt = {}, oldQuit = {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  sigaction(SIGINT, &ignore, &oldInt);
  sigaction(SIGQUIT, &ignore, &oldQuit);
  if (child > 0) {
    int execErr = 0;
    ssize_t n;
    do {
      n = read(report[0], &execErr, sizeof execErr);
    } while (n < 0 && errno == EINTR);
    if (n == static_cast<ssize_t>(sizeof execErr)) err = execErr;
    // A hang-up means the BBS kills the door in a moment; the shell goes
    // first so that the drop file can still be written back.
    bool hungUp = false;
    int status;
    for (;;) {
      if (HangupSignalled() && !hungUp) {
        hungUp = true;
        kill(child, SIGHUP);
      }
      if (waitpid(child, &status, 0) >= 0 || errno != EINTR) break;
    }
    TakeBackTerminal(terminal);
  }
  close(report[0]);
  sigaction(SIGINT, &oldInt, nullptr);
  sigaction(SIGQUIT, &oldQuit, nullptr);
  ResumeLocalTerminal();
  if (err != 0) RaiseFailure(ErrorNumberForErrno(err));
}

void EndProgram(int status) {
  RunProgramEndHook();
  ClosePort();
  RestoreLocalTerminal();
  std::fflush(nullptr);
  std::exit(status);
}

}  // namespace klinkum
