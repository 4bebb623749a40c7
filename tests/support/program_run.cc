/*
 * Forks and execs a program into a process group of its own, then polls for its exit, so that
 * signals sent to the negative pid reach whatever it forked too. RunProgram waits for the end with
 * a bound and reads the output back from two temporary files; RunningProgram leaves the child
 * running and ends its group in Stop, which the destructor and move assignment also call. An exit
 * status can be collected just once, so whoever gets it from WaitUntil has to keep it.
 */
#include "tests/support/program_run.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>

#include "tests/support/door_process.h"

namespace {

using Clock = std::chrono::steady_clock;

[[noreturn]] void SystemFailure(const std::string& what) {
  throw std::runtime_error(what + ": " + std::strerror(errno));
}

// An exit with 3 gives 3; a death by SIGKILL (9) gives 128 + 9 = 137.
std::optional<int> CodeOf(int status) {
  if (WIFEXITED(status)) return WEXITSTATUS(status);
  if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
  return std::nullopt;
}

// Forks the child into a group of its own, its output to the two files.
int StartChild(const ProgramRun& run, int outFd, int errFd) {
  // The lists are built before the fork, so the child need not allocate memory between fork and
  // execve.
  std::map<std::string, std::string> env = HarnessEnvironment();
  for (const auto& [name, value] : run.environment) env[name] = value;
  std::vector<std::string> envText = EnvironmentLines(env);
  std::vector<char*> envp = ExecList(envText);
  std::vector<std::string> argText = CommandLine(run.program, run.arguments);
  std::vector<char*> argv = ExecList(argText);

  int nullFd = open("/dev/null", O_RDONLY | O_CLOEXEC);
  if (nullFd < 0) SystemFailure("open /dev/null");
  pid_t pid = fork();
  if (pid < 0) SystemFailure("fork");
  if (pid == 0) {
    setpgid(0, 0);
    // A harness killed outright runs no destructor: the server goes with it.
    prctl(PR_SET_PDEATHSIG, SIGTERM);
    // If the parent died before prctl took effect, no signal will come; a parent of 1 shows that
    // the child is already orphaned.
    if (getppid() == 1) _exit(127);
    if (chdir(run.directory.c_str()) != 0) _exit(127);
    dup2(nullFd, 0);
    dup2(outFd, 1);
    dup2(errFd, 2);
    // Ignored signals and the blocked mask survive execve, so the program would otherwise inherit
    // the harness's.
    for (int sig : {SIGPIPE, SIGHUP, SIGTERM, SIGINT, SIGCHLD}) signal(sig, SIG_DFL);
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
    execve(argv[0], argv.data(), envp.data());
    _exit(127);
  }
  // Also from here: the group exists before anyone signals it.
  setpgid(pid, pid);
  close(nullFd);
  return pid;
}

// The child's exit, waited for until the deadline in short steps.
std::optional<int> WaitUntil(int pid, Clock::time_point deadline) {
  for (;;) {
    int status = 0;
    pid_t done = waitpid(pid, &status, WNOHANG);
    if (done == pid) return CodeOf(status);
    if (done < 0 && errno != EINTR) return std::nullopt;
    if (Clock::now() >= deadline) return std::nullopt;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
}

// SIGTERM to the group, SIGKILL a second later to what is left of it.
std::optional<int> EndGroup(int pid) {
  kill(-pid, SIGTERM);
  std::optional<int> code = WaitUntil(pid, Clock::now() + std::chrono::seconds(1));
  // Sent even when the leader has exited, since others in the group may have outlasted SIGTERM.
  kill(-pid, SIGKILL);
  if (!code) {
    int status = 0;
    if (waitpid(pid, &status, 0) == pid) code = CodeOf(status);
  }
  return code;
}

int TemporaryFile(std::string& path) {
  std::string name = (std::filesystem::temp_directory_path() / "klinkum-run-XXXXXX").string();
  // mkstemp writes the final name over the X's in place.
  int fd = mkstemp(name.data());
  if (fd < 0) SystemFailure("mkstemp");
  path = name;
  return fd;
}

std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

}  // namespace

ProgramResult RunProgram(const ProgramRun& run) {
  std::string outPath, errPath;
  int outFd = TemporaryFile(outPath);
  int errFd = TemporaryFile(errPath);
  const int pid = StartChild(run, outFd, errFd);
  close(outFd);
  close(errFd);
  ProgramResult result;
  result.exitCode = WaitUntil(pid, Clock::now() + run.wait);
  if (!result.exitCode) {
    // The code is dropped, so a run ended at the bound stays distinct from one that exited.
    EndGroup(pid);
  } else {
    kill(-pid, SIGKILL);  // whatever it left running in its group
  }
  result.output = ReadAll(outPath);
  result.errorOutput = ReadAll(errPath);
  unlink(outPath.c_str());
  unlink(errPath.c_str());
  return result;
}

RunningProgram::RunningProgram(const ProgramRun& run, const std::string& logPath) {
  int logFd = open(logPath.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
  if (logFd < 0) SystemFailure("open " + logPath);
  pid_ = StartChild(run, logFd, logFd);
  close(logFd);
}

RunningProgram::~RunningProgram() { Stop(); }

// The source is left with -1, so its destructor signals nothing.
RunningProgram::RunningProgram(RunningProgram&& other) noexcept
    : pid_(std::exchange(other.pid_, -1)), exitCode_(other.exitCode_) {}

RunningProgram& RunningProgram::operator=(RunningProgram&& other) noexcept {
  if (this != &other) {
    Stop();
    pid_ = std::exchange(other.pid_, -1);
    exitCode_ = other.exitCode_;
  }
  return *this;
}

bool RunningProgram::Running() {
  if (pid_ < 0 || exitCode_) return false;
  // The code is stored because the successful poll reaps the child; a second waitpid would fail.
  exitCode_ = WaitUntil(pid_, Clock::now());
  return !exitCode_;
}

void RunningProgram::Stop() {
  if (pid_ < 0) return;
  if (!exitCode_) {
    exitCode_ = EndGroup(pid_);
  } else {
    kill(-pid_, SIGKILL);  // the sessions it forked may outlive it
  }
  // Makes a second Stop do nothing.
  pid_ = -1;
}
