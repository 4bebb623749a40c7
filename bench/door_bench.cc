// What a waiting door costs and how fast it answers, measured on a
// pseudo-terminal line next to the floor (poll_echo: poll() and echo).
//
// Both programs are started as a BBS starts a door in direct mode: COM1
// names the pty slave, a configuration file and a DOOR.SYS lie in the
// working directory, there is no local terminal. Figures:
//   - start to first byte: fork to the first byte on the line (median);
//   - CPU while waiting at the prompt, per minute of waiting, with the
//     wake-ups per second (both programs wait side by side);
//   - key to echo: a key written to the master until its echo comes back,
//     median and 99th percentile, key by key in turn with the floor (an
//     unmeasured backspace after each key keeps the answer short);
//   - peak memory: VmHWM of the child just before the caller hangs up;
//   - the caller gone: under /FD with standard input at /dev/null, fork to
//     exit, against a hang-up at the prompt to exit (medians);
//   - in each character set (/CHARSET:CP437, UTF8, ASCII), three doors and
//     the floor afresh, typed at in turn: key to echo at the 99th
//     percentile, and the system calls per key that strace counts at a
//     typist's pace (when it is installed);
//   - a key at the end of a 64 KB answer without blanks against a key at
//     the start of the answer: the door's CPU per key and the key to echo
//     (the same keys and backspaces as above, before and after the paste).
//
//   door_bench [--door PATH] [--prompt TEXT] [--floor PATH] [--wait SECONDS]
//              [--keys N] [--starts N]
// --prompt is the end of what the door sends before it waits for a key.
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/door_files.h"

namespace {

using Clock = std::chrono::steady_clock;

double MillisecondsSince(Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

[[noreturn]] void Fail(const std::string& what) {
  std::fprintf(stderr, "door_bench: %s (%s)\n", what.c_str(), std::strerror(errno));
  std::exit(1);
}

struct Program {
  std::string name;
  std::string path;
  std::vector<std::string> arguments;
  std::string prompt;  // the end of what it sends before waiting for a key
};

// One started program and the master end of its line.
struct Run {
  pid_t pid = -1;
  int master = -1;
  int slave = -1;  // held so that the line stays up until the hang-up
  Clock::time_point started;
  std::string received;
};

// The child of a start: a session of its own in `dir`, /dev/null as its
// standard descriptors, `env` (NAME=value) added when given.
[[noreturn]] void ExecInDirectory(const std::string& dir, char* env, char** argv) {
  setsid();
  if (chdir(dir.c_str()) != 0) _exit(127);
  int null = open("/dev/null", O_RDWR);
  dup2(null, 0);
  dup2(null, 1);
  dup2(null, 2);
  if (env != nullptr) putenv(env);
  execv(argv[0], argv);
  _exit(127);
}

Run StartOnLine(const Program& program, const std::string& dir) {
  Run run;
  winsize size{};
  size.ws_row = 25;
  size.ws_col = 80;
  if (openpty(&run.master, &run.slave, nullptr, nullptr, &size) != 0) Fail("openpty");
  fcntl(run.master, F_SETFD, FD_CLOEXEC);
  fcntl(run.slave, F_SETFD, FD_CLOEXEC);
  std::string com1 = std::string("COM1=") + ttyname(run.slave);
  std::vector<std::string> argText = {program.path};
  argText.insert(argText.end(), program.arguments.begin(), program.arguments.end());
  std::vector<char*> argv;
  for (std::string& a : argText) argv.push_back(a.data());
  argv.push_back(nullptr);
  run.started = Clock::now();
  run.pid = fork();
  if (run.pid < 0) Fail("fork");
  if (run.pid == 0) ExecInDirectory(dir, com1.data(), argv.data());
  return run;
}

// Reads what is there, waiting up to `waitMs` for the first byte.
bool ReadSome(Run& run, int waitMs) {
  pollfd p{run.master, POLLIN, 0};
  if (poll(&p, 1, waitMs) <= 0) return false;
  char buffer[4096];
  ssize_t n = read(run.master, buffer, sizeof buffer);
  if (n <= 0) return false;
  run.received.append(buffer, static_cast<size_t>(n));
  return true;
}

void WaitForText(Run& run, const std::string& text, size_t from = 0) {
  auto start = Clock::now();
  while (run.received.find(text, from) == std::string::npos) {
    if (MillisecondsSince(start) > 10000) Fail("no \"" + text + "\" from the program");
    ReadSome(run, 100);
  }
}

long StatusField(pid_t pid, const std::string& field) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  while (std::getline(in, line)) {
    if (line.rfind(field + ":", 0) == 0) return std::atol(line.c_str() + field.size() + 1);
  }
  return -1;
}

double CpuSeconds(pid_t pid) {
  clockid_t clock;
  timespec t{};
  if (clock_getcpuclockid(pid, &clock) != 0 || clock_gettime(clock, &t) != 0) Fail("cpu clock");
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
}

long WakeUps(pid_t pid) {
  return StatusField(pid, "voluntary_ctxt_switches") +
         StatusField(pid, "nonvoluntary_ctxt_switches");
}

// The caller hangs up; the program ends on its own (the door writes its
// drop file back first). The milliseconds from the hang-up to its end.
double HangUp(Run& run) {
  close(run.master);
  close(run.slave);
  int status = 0;
  auto start = Clock::now();
  while (waitpid(run.pid, &status, WNOHANG) == 0) {
    if (MillisecondsSince(start) > 10000) {
      kill(run.pid, SIGKILL);
      waitpid(run.pid, &status, 0);
      std::fprintf(stderr, "door_bench: pid %d did not end after the hang-up\n", run.pid);
      break;
    }
    usleep(200);
  }
  return MillisecondsSince(start);
}

double Percentile(std::vector<double> values, double fraction) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  size_t rank = static_cast<size_t>(std::ceil(fraction * static_cast<double>(values.size())));
  return values[std::clamp<size_t>(rank, 1, values.size()) - 1];
}

struct Figures {
  double firstByteMs = 0;
  double cpuPerMinute = 0;
  double wakeUpsPerSecond = 0;
  double echoMedianMs = 0;
  double echoP99Ms = 0;
  double peakMemoryMb = 0;
};

double MedianFirstByte(const Program& program, const std::string& dir, int starts) {
  std::vector<double> times;
  for (int i = 0; i < starts; ++i) {
    Run run = StartOnLine(program, dir);
    while (!ReadSome(run, 10000)) {
      if (MillisecondsSince(run.started) > 10000) Fail(program.name + " sent nothing");
    }
    times.push_back(MillisecondsSince(run.started));
    WaitForText(run, program.prompt);
    HangUp(run);
  }
  return Percentile(times, 0.5);
}

// The door under /FD whose standard input is /dev/null, as a BBS that
// closed it starts one: an input at its end is a hang-up from the first
// look. Fork to exit, median.
double MedianEndOfInput(const Program& program, const std::string& dir, int starts) {
  std::vector<std::string> argText = {program.path};
  argText.insert(argText.end(), program.arguments.begin(), program.arguments.end());
  argText.push_back("/FD");
  std::vector<char*> argv;
  for (std::string& a : argText) argv.push_back(a.data());
  argv.push_back(nullptr);
  std::vector<double> times;
  for (int i = 0; i < starts; ++i) {
    const auto start = Clock::now();
    const pid_t pid = fork();
    if (pid < 0) Fail("fork");
    if (pid == 0) ExecInDirectory(dir, nullptr, argv.data());
    int status = 0;
    waitpid(pid, &status, 0);
    times.push_back(MillisecondsSince(start));
  }
  return Percentile(times, 0.5);
}

// From the prompt: the hang-up to the program's end, median.
double MedianHangUp(const Program& program, const std::string& dir, int starts) {
  std::vector<double> times;
  for (int i = 0; i < starts; ++i) {
    Run run = StartOnLine(program, dir);
    WaitForText(run, program.prompt);
    times.push_back(HangUp(run));
  }
  return Percentile(times, 0.5);
}

double EchoTime(Run& run) {
  size_t from = run.received.size();
  auto start = Clock::now();
  if (write(run.master, "x", 1) != 1) Fail("write");
  WaitForText(run, "x", from);
  double ms = MillisecondsSince(start);
  // Erase it again, unmeasured; its echo ends with a backspace.
  from = run.received.size();
  if (write(run.master, "\b", 1) != 1) Fail("write");
  WaitForText(run, "\b", from);
  return ms;
}

// The caller pastes `bytes` while the door's echo is taken in; returns the
// milliseconds until the line was quiet again.
double Paste(Run& run, const std::string& bytes) {
  size_t done = 0;
  auto start = Clock::now();
  while (done < bytes.size()) {
    if (MillisecondsSince(start) > 60000) Fail("the paste was not taken");
    pollfd p{run.master, POLLIN | POLLOUT, 0};
    if (poll(&p, 1, 100) <= 0) continue;
    if (p.revents & POLLIN) ReadSome(run, 0);
    if (p.revents & POLLOUT) {
      size_t chunk = std::min<size_t>(512, bytes.size() - done);
      ssize_t n = write(run.master, bytes.data() + done, chunk);
      if (n > 0) done += static_cast<size_t>(n);
    }
  }
  auto quiet = Clock::now();
  while (ReadSome(run, 300)) quiet = Clock::now();
  return std::chrono::duration<double, std::milli>(quiet - start).count();
}

struct KeyCost {
  double cpuMicros = 0;  // the door's CPU per key (a key and its backspace, halved)
  double echoMedianMs = 0;
};

KeyCost MeasureKeys(Run& run, int pairs) {
  std::vector<double> times;
  const double cpu0 = CpuSeconds(run.pid);
  for (int i = 0; i < pairs; ++i) times.push_back(EchoTime(run));
  KeyCost cost;
  cost.cpuMicros = (CpuSeconds(run.pid) - cpu0) * 1e6 / (2.0 * pairs);
  cost.echoMedianMs = Percentile(times, 0.5);
  return cost;
}

// System calls the program makes per key while it echoes: strace counts
// them from outside for `pairs` keys and their backspaces. -1 without strace.
double SyscallsPerKey(Run& run, int pairs) {
  char file[] = "/tmp/door-bench-strace-XXXXXX";
  const int fd = mkstemp(file);
  if (fd < 0) return -1;
  close(fd);
  const std::string pid = std::to_string(run.pid);
  const pid_t tracer = fork();
  if (tracer == 0) {
    int null = open("/dev/null", O_RDWR);
    dup2(null, 1);
    dup2(null, 2);
    execlp("strace", "strace", "-c", "-q", "-o", file, "-p", pid.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  // Attached once the program shows up as traced.
  for (int i = 0; i < 200 && StatusField(run.pid, "TracerPid") <= 0; ++i) usleep(5000);
  const bool attached = StatusField(run.pid, "TracerPid") > 0;
  // A typist's pace: the program is back in its wait before each key.
  for (int i = 0; attached && i < 2 * pairs; ++i) {
    usleep(2000);
    const std::string key = i % 2 == 0 ? "x" : "\b";
    const size_t from = run.received.size();
    if (write(run.master, key.data(), 1) != 1) Fail("write");
    WaitForText(run, key, from);
  }
  kill(tracer, SIGINT);
  int status = 0;
  waitpid(tracer, &status, 0);
  std::ifstream in(file);
  std::string line;
  long calls = -1;
  while (std::getline(in, line)) {
    std::istringstream fields(line);
    std::vector<std::string> words;
    for (std::string w; fields >> w;) words.push_back(w);
    if (!words.empty() && words.back() == "total" && words.size() >= 4) calls = std::atol(words[3].c_str());
  }
  std::remove(file);
  if (!attached || calls < 0) return -1;
  return static_cast<double>(calls) / (2.0 * pairs);
}

void WriteFixtures(const std::string& dir) {
  std::ofstream(dir + "/DOOR.CFG", std::ios::binary)
      << CrLfText(ConfigLines(dir + "/DOOR.SYS"));
  std::ofstream(dir + "/DOOR.SYS", std::ios::binary) << CrLfText(DoorSysLines());
}

// `met`: 1 target met, 0 missed, -1 no target.
void PrintRow(const char* what, double door, double floor, int decimals, const char* target,
              int met) {
  char ratio[16] = "";
  if (floor > 0) std::snprintf(ratio, sizeof ratio, "%.2fx", door / floor);
  std::printf("%-38s %10.*f %10.*f %8s   %-22s %s\n", what, decimals, door, decimals, floor,
              ratio, target, met < 0 ? "" : met ? "ok" : "MISSED");
}

}  // namespace

int main(int argc, char** argv) {
  Program door{"door", DOOR_PROBE_BINARY, {"DOOR.CFG"}, "name? "};
  Program floor{"floor", POLL_ECHO_BINARY, {}, "> "};
  int waitSeconds = 60, keys = 500, starts = 20;
  for (int i = 1; i + 1 < argc; i += 2) {
    std::string option = argv[i];
    if (option == "--door") door.path = argv[i + 1];
    else if (option == "--prompt") door.prompt = argv[i + 1];
    else if (option == "--floor") floor.path = argv[i + 1];
    else if (option == "--wait") waitSeconds = std::atoi(argv[i + 1]);
    else if (option == "--keys") keys = std::atoi(argv[i + 1]);
    else if (option == "--starts") starts = std::atoi(argv[i + 1]);
    else Fail("unknown option " + option);
  }
  if (door.path.empty()) Fail("no door program; give --door");
  // The programs start in the working directory.
  door.path = std::filesystem::absolute(door.path).string();
  floor.path = std::filesystem::absolute(floor.path).string();
  signal(SIGPIPE, SIG_IGN);

  char dirTemplate[] = "/tmp/door-bench-XXXXXX";
  if (!mkdtemp(dirTemplate)) Fail("mkdtemp");
  const std::string dir = dirTemplate;
  // The door finds the upper-cased drop-file path again ignoring case.
  WriteFixtures(dir);

  Figures fig[2];
  Program* programs[2] = {&door, &floor};
  std::printf("door:  %s\nfloor: %s\n", door.path.c_str(), floor.path.c_str());
  std::printf("starting each %d times ...\n", starts);
  std::fflush(stdout);
  for (int p = 0; p < 2; ++p) fig[p].firstByteMs = MedianFirstByte(*programs[p], dir, starts);
  const double hangUpMs = MedianHangUp(door, dir, starts);
  const double endOfInputMs = MedianEndOfInput(door, dir, starts);

  std::printf("both waiting at their prompts for %d s ...\n", waitSeconds);
  std::fflush(stdout);
  Run runs[2];
  for (int p = 0; p < 2; ++p) {
    runs[p] = StartOnLine(*programs[p], dir);
    WaitForText(runs[p], programs[p]->prompt);
  }
  double cpu0[2], wake0[2];
  for (int p = 0; p < 2; ++p) {
    cpu0[p] = CpuSeconds(runs[p].pid);
    wake0[p] = static_cast<double>(WakeUps(runs[p].pid));
  }
  auto waitStart = Clock::now();
  while (MillisecondsSince(waitStart) < waitSeconds * 1000.0) {
    for (Run& run : runs) ReadSome(run, 0);  // keep the lines drained
    usleep(100000);
  }
  double waited = MillisecondsSince(waitStart) / 1000.0;
  for (int p = 0; p < 2; ++p) {
    fig[p].cpuPerMinute = (CpuSeconds(runs[p].pid) - cpu0[p]) * 60.0 / waited;
    fig[p].wakeUpsPerSecond = (static_cast<double>(WakeUps(runs[p].pid)) - wake0[p]) / waited;
  }

  std::printf("typing %d keys at each ...\n", keys);
  std::fflush(stdout);
  // Key by key in turn, so that both see the same machine.
  std::vector<double> times[2];
  for (int i = 0; i < keys; ++i) {
    for (int p = 0; p < 2; ++p) times[p].push_back(EchoTime(runs[p]));
  }
  for (int p = 0; p < 2; ++p) {
    fig[p].echoMedianMs = Percentile(times[p], 0.5);
    fig[p].echoP99Ms = Percentile(times[p], 0.99);
    fig[p].peakMemoryMb = static_cast<double>(StatusField(runs[p].pid, "VmHWM")) / 1024.0;
  }
  std::printf("a key at the start of the answer and at the end of a 64 KB one ...\n");
  std::fflush(stdout);
  const int pairs = std::max(keys / 2, 1);
  const KeyCost atStart = MeasureKeys(runs[0], pairs);
  // A short answer already at the row's end: what column 80 costs by itself.
  Paste(runs[0], std::string(1024, 'x'));
  const KeyCost atOneKb = MeasureKeys(runs[0], pairs);
  const double pasteMs = Paste(runs[0], std::string(63 * 1024, 'x'));
  const KeyCost atEnd = MeasureKeys(runs[0], pairs);
  for (Run& run : runs) HangUp(run);

  // The three character sets and the floor, started afresh side by side
  // and typed at key by key in turn, so that all see the same machine.
  struct SetFigures {
    const char* name;
    double p99 = 0, syscalls = -1;
  } sets[] = {{"CP437"}, {"UTF8"}, {"ASCII"}};
  constexpr int kSets = 3;
  const int setKeys = 2 * keys;
  std::printf("typing %d keys at each character set and the floor ...\n", setKeys);
  std::fflush(stdout);
  Run inSets[kSets + 1];
  for (int p = 0; p < kSets; ++p) {
    Program inSet = door;
    inSet.arguments.push_back(std::string("/CHARSET:") + sets[p].name);
    inSets[p] = StartOnLine(inSet, dir);
    WaitForText(inSets[p], inSet.prompt);
  }
  inSets[kSets] = StartOnLine(floor, dir);
  WaitForText(inSets[kSets], floor.prompt);
  std::vector<double> echo[kSets + 1];
  for (int i = 0; i < setKeys; ++i) {
    for (int p = 0; p <= kSets; ++p) echo[p].push_back(EchoTime(inSets[p]));
  }
  for (int p = 0; p < kSets; ++p) {
    sets[p].p99 = Percentile(echo[p], 0.99);
    sets[p].syscalls = SyscallsPerKey(inSets[p], 50);
  }
  const double floorP99 = Percentile(echo[kSets], 0.99);
  const double floorSyscalls = SyscallsPerKey(inSets[kSets], 50);
  for (Run& run : inSets) HangUp(run);
  std::filesystem::remove_all(dir);

  const Figures& d = fig[0];
  const Figures& f = fig[1];
  std::printf("\n%-38s %10s %10s %8s   %-22s\n", "", "door", "floor", "ratio", "target");
  PrintRow("start to first byte, median (ms)", d.firstByteMs, f.firstByteMs, 2, "< 10 ms",
           d.firstByteMs < 10);
  PrintRow("CPU while waiting (s per minute)", d.cpuPerMinute, f.cpuPerMinute, 4, "< 0.02 s",
           d.cpuPerMinute < 0.02);
  PrintRow("wake-ups while waiting (per s)", d.wakeUpsPerSecond, f.wakeUpsPerSecond, 2, "about 1",
           -1);
  PrintRow("key to echo, median (ms)", d.echoMedianMs, f.echoMedianMs, 3, "", -1);
  PrintRow("key to echo, 99th percentile (ms)", d.echoP99Ms, f.echoP99Ms, 3,
           "< 2 ms, < 1.5x floor", d.echoP99Ms < 2 && d.echoP99Ms < 1.5 * f.echoP99Ms);
  PrintRow("peak memory, VmHWM (MB)", d.peakMemoryMb, f.peakMemoryMb, 2, "< 6 MB",
           d.peakMemoryMb < 6);
  std::printf("\n%-38s %10s %10s %8s   %-22s\n", "a key in the door's answer", "64 KB on",
              "at start", "ratio", "target");
  PrintRow("CPU per key (us)", atEnd.cpuMicros, atStart.cpuMicros, 2, "< 2x",
           atEnd.cpuMicros < 2 * atStart.cpuMicros);
  PrintRow("key to echo, median (ms)", atEnd.echoMedianMs, atStart.echoMedianMs, 3, "", -1);
  PrintRow("CPU per key, against a 1 KB answer (us)", atEnd.cpuMicros, atOneKb.cpuMicros, 2, "", -1);
  std::printf("\n%-38s %10s %10s %8s   %-22s\n", "in each character set", "door", "floor", "ratio",
              "target");
  for (const SetFigures& set : sets) {
    const std::string p99 = std::string("key to echo, p99 (ms), ") + set.name;
    const std::string calls = std::string("system calls per key, ") + set.name;
    PrintRow(p99.c_str(), set.p99, floorP99, 3, "", -1);
    if (set.syscalls < 0) {
      std::printf("%-38s (strace is not installed or could not attach)\n", calls.c_str());
    } else {
      PrintRow(calls.c_str(), set.syscalls, floorSyscalls, 2, "<= 4", set.syscalls <= 4);
    }
  }
  PrintRow("key to echo p99, UTF8 against CP437", sets[1].p99, sets[0].p99, 3, "<= 1.10x",
           sets[1].p99 <= 1.10 * sets[0].p99);
  std::printf("\n%-38s %10s %10s %8s   %-22s\n", "the caller gone", "/dev/null", "hang-up", "ratio",
              "target");
  PrintRow("end noticed, median (ms)", endOfInputMs, hangUpMs, 2, "< 15 ms", endOfInputMs < 15);
  std::printf("(the 63 KB pasted after the first one took %.0f ms)\n", pasteMs);
  std::printf("(%d starts; %.0f s of waiting; %d keys)\n", starts, waited, keys);
  return 0;
}
