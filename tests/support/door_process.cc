/*
 * Runs a program under test as a child process and plays the people at its two ends: the caller on
 * a line (pty, socket pair or TCP connection) and, if asked, the sysop at a local terminal. Start
 * opens the ends, builds environment and command line, and forks. From then on Pump does the work
 * behind the waiting and screen calls: it polls the descriptors, feeds output to a libvterm
 * emulator per side and notes the child's exit. No thread runs in the background, so output is
 * read only while a test calls in.
 */
#include "tests/support/door_process.h"

#include <fcntl.h>
#include <grp.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <arpa/inet.h>
#include <netinet/in.h>
#include <linux/kcmp.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>
#include <vterm.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iomanip>
#include <map>
#include <ostream>
#include <sstream>
#include <stdexcept>

#include "tests/support/cp437_glyphs.h"

extern char** environ;

namespace {

constexpr int kRows = 25;
constexpr int kCols = 80;

using Clock = std::chrono::steady_clock;

// Reads errno, so it has to be called straight after the failing call, before anything else can
// change it.
[[noreturn]] void SystemFailure(const std::string& what) {
  throw std::runtime_error(what + ": " + std::strerror(errno));
}

// One side's terminal: the master end of a pty, an end of the slave kept
// open by the harness, and the emulator fed from the master.
struct Terminal {
  int master = -1;
  int slave = -1;
  bool cp437 = false;  // the caller's side: every byte is a CP437 glyph
  int rows = kRows;
  int cols = kCols;
  bool caller = false;   // the caller's side, in any set
  bool answers = true;   // replies of the emulator go back on the line
  bool telnet = false;   // IAC IAC shows as one 255
  // Kept here and not in Feed, so that a 255 pair split between two reads still counts as one
  // pair.
  bool iacPending = false;
  VTerm* vt = nullptr;
  VTermScreen* screen = nullptr;
  std::string received;
  std::string recent;  // the last few bytes fed, for sequences split across reads

  // HangUp sets both descriptors to -1 after closing them, which keeps this from closing a number
  // that has been reused since.
  ~Terminal() {
    if (master >= 0) close(master);
    if (slave >= 0) close(slave);
    if (vt) vterm_free(vt);
  }
};

// Answers the emulator gives (cursor reports and the like) go back on the line.
void SendReply(const char* bytes, size_t len, void* user) {
  // The master does not block, so when the line is full the rest of the reply is dropped instead
  // of stalling the harness.
  auto* term = static_cast<Terminal*>(user);
  if (term->master < 0 || !term->answers) return;
  while (len > 0) {
    ssize_t n = write(term->master, bytes, len);
    if (n <= 0) return;
    bytes += n;
    len -= static_cast<size_t>(n);
  }
}

// The emulator keeps the address of `term` for SendReply, so a Terminal must stay where it is from
// here on. It starts in UTF-8 because Feed turns CP437 bytes into UTF-8 before passing them on.
void StartEmulator(Terminal& term, bool cp437, int rows = kRows, int cols = kCols) {
  term.cp437 = cp437;
  term.rows = rows;
  term.cols = cols;
  term.vt = vterm_new(rows, cols);
  vterm_set_utf8(term.vt, 1);
  vterm_output_set_callback(term.vt, SendReply, &term);
  term.screen = vterm_obtain_screen(term.vt);
  vterm_screen_enable_altscreen(term.screen, 1);
  vterm_screen_reset(term.screen, 1);
}

void OpenTerminal(Terminal& term, bool cp437, int rows = kRows, int cols = kCols) {
  winsize size{};
  size.ws_row = static_cast<unsigned short>(rows);
  size.ws_col = static_cast<unsigned short>(cols);
  if (openpty(&term.master, &term.slave, nullptr, nullptr, &size) != 0) SystemFailure("openpty");
  // Pump reads until nothing is left, which needs a read that returns at once on an empty line.
  // Close-on-exec keeps these numbers out of the child, which gets its ends through dup2.
  fcntl(term.master, F_SETFL, fcntl(term.master, F_GETFL) | O_NONBLOCK);
  fcntl(term.master, F_SETFD, FD_CLOEXEC);
  fcntl(term.slave, F_SETFD, FD_CLOEXEC);
  StartEmulator(term, cp437, rows, cols);
}

// A BBS terminal shows every byte from 128 up as its CP437 glyph (no C1
// controls), takes form feed as "clear the screen" and homes the cursor
// on ESC [2J, as ANSI.SYS does.
// A caller's terminal in another set keeps the BBS terminal's form feed.
void Feed(Terminal& term, const char* bytes, size_t len) {
  // The raw bytes are kept before any translation, so a doubled 255 on a telnet line stays doubled
  // here although the screen shows one.
  term.received.append(bytes, len);
  if (!term.cp437 && !term.caller) {
    vterm_input_write(term.vt, bytes, len);
    return;
  }
  std::string out;
  for (size_t i = 0; i < len; ++i) {
    auto b = static_cast<uint8_t>(bytes[i]);
    if (term.telnet && b == 0xFF) {
      // The first 255 sets the flag and is skipped, the second clears it and falls through to be
      // shown: FF FF gives one glyph.
      term.iacPending = !term.iacPending;
      if (term.iacPending) continue;
    }
    if (b >= 0x80 && !term.cp437) {
      out += static_cast<char>(b);
    } else if (b >= 0x80) {
      out += Utf8Of(Cp437Glyph(b));
    } else if (b == '\f') {
      out += "\x1b[2J\x1b[H";
    } else {
      out += static_cast<char>(b);
    }
    // A sliding window over the last four bytes, the length of ESC [2J. If one read ends in ESC [
    // and the next begins with 2J, the window still matches at the J, and the homing sequence
    // follows it directly. A form feed enters the window as itself, so its own expansion does not
    // trigger a second homing.
    term.recent += static_cast<char>(b);
    if (term.recent.size() > 4) term.recent.erase(0, 1);
    if (term.recent == "\x1b[2J") out += "\x1b[H";
  }
  vterm_input_write(term.vt, out.data(), out.size());
}

// Blanks at the end are kept, so that a prompt's closing space can be waited for.
std::string FullRowText(Terminal& term, int row) {
  std::string text;
  // Rows count from 1 here and from 0 in libvterm. A row off the screen, or a terminal that was
  // not started, gives an empty string.
  if (!term.vt || row < 1 || row > term.rows) return text;
  for (int col = 0; col < term.cols; ++col) {
    VTermScreenCell cell{};
    vterm_screen_get_cell(term.screen, VTermPos{row - 1, col}, &cell);
    if (cell.chars[0] == static_cast<uint32_t>(-1)) continue;  // right half of a wide glyph
    text += Cp437ByteOf(cell.chars[0]);
  }
  return text;
}

std::string RowText(Terminal& term, int row) {
  std::string text = FullRowText(term, row);
  // On a blank row find_last_not_of gives npos, and npos + 1 wraps to 0, so the whole row is
  // erased.
  text.erase(text.find_last_not_of(' ') + 1);
  return text;
}

std::string ScreenText(Terminal& term) {
  std::string text;
  for (int row = 1; row <= term.rows; ++row) text += RowText(term, row) + (row < term.rows ? "\n" : "");
  return text;
}

// Each row is searched by itself, so a text that wraps onto the next row is not found.
bool ShowsText(Terminal& term, const std::string& wanted) {
  for (int row = 1; row <= term.rows; ++row) {
    if (FullRowText(term, row).find(wanted) != std::string::npos) return true;
  }
  return false;
}

LineSettings SettingsOf(const termios& tio) {
  LineSettings s;
  s.inputFlags = tio.c_iflag;
  s.outputFlags = tio.c_oflag;
  s.controlFlags = tio.c_cflag;
  s.localFlags = tio.c_lflag;
  s.inputSpeed = cfgetispeed(&tio);
  s.outputSpeed = cfgetospeed(&tio);
  s.controlChars.assign(tio.c_cc, tio.c_cc + NCCS);
  return s;
}

// Through the harness's own end of the slave; nothing once it is closed.
LineSettings SettingsNow(const Terminal& term) {
  // A pty's settings belong to the device and not to one descriptor, so this sees what the child
  // set. On a socket tcgetattr fails and the result is a default LineSettings.
  termios tio{};
  if (term.slave < 0 || tcgetattr(term.slave, &tio) != 0) return {};
  return SettingsOf(tio);
}

// Tells apart the directories of several DoorProcess objects in one test program; the process id
// in the name tells apart programs running side by side.
std::atomic<int> DirCounter{0};

// A connected pair: the caller's end (master) and the end the child
// inherits, of which the harness keeps its own copy as the BBS does (slave).
void OpenSocketLine(Terminal& term) {
  // Non-blocking mode is set on the caller's end alone. The two ends are separate open files, so
  // the child inherits an ordinary blocking socket.
  int ends[2];
  if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0) SystemFailure("socketpair");
  term.master = ends[0];
  term.slave = ends[1];
  fcntl(term.master, F_SETFL, fcntl(term.master, F_GETFL) | O_NONBLOCK);
  StartEmulator(term, true);
  term.telnet = true;
}

// A loopback listener on a free port; returns the port.
int Listen(int& fd) {
  // Binding to port 0 lets the kernel choose a free one, and getsockname reads back which. The
  // listener does not block, so State::Accept can try it whenever Pump wakes.
  fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
  sockaddr_in at{};
  at.sin_family = AF_INET;
  at.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof at;
  if (fd < 0 || bind(fd, reinterpret_cast<sockaddr*>(&at), sizeof at) != 0 || listen(fd, 1) != 0 ||
      getsockname(fd, reinterpret_cast<sockaddr*>(&at), &length) != 0)
    SystemFailure("listen");
  return ntohs(at.sin_port);
}

}  // namespace

bool LineSettings::Canonical() const { return localFlags & ICANON; }

bool LineSettings::Echoes() const { return localFlags & ECHO; }

void PrintTo(const LineSettings& s, std::ostream* out) {
  *out << std::hex << "{iflag 0x" << s.inputFlags << ", oflag 0x" << s.outputFlags
       << ", cflag 0x" << s.controlFlags << ", lflag 0x" << s.localFlags << ", speed 0x"
       << s.inputSpeed << "/0x" << s.outputSpeed << ", cc";
  // Cast to int, since a uint8_t would be written as a character. The stream is set back to
  // decimal afterwards for whatever the test prints next.
  for (uint8_t c : s.controlChars) *out << ' ' << static_cast<int>(c);
  *out << std::dec << '}';
}

// Everything that lives as long as one run. The Terminals close their own descriptors when this is
// destroyed; pidFd, the listener and the directory are released by ~DoorProcess.
struct DoorProcess::State {
  std::filesystem::path root;  // holds the working directory and the error output
  std::filesystem::path work;
  Terminal line;
  Terminal local;
  LineSettings lineAtStart;
  LineSettings localAtStart;
  pid_t pid = -1;
  int pidFd = -1;  // readable when the child has ended
  int listener = -1;  // kTcpListener until the child connects
  // Doubles as the flag that a call is still to be made: Dial sets it back to 0 once connected.
  int bbsPort = 0;  // kCallToBbs until the caller got through
  Clock::time_point nextDial;
  std::string lineName;  // the pty slave's path (kComPort)
  bool lineFrozen = false;  // StopReading: the caller takes nothing more

  // Takes one connection and closes the listener, so a second connection by the child is refused.
  // The slave stays -1, as the harness holds no copy of the child's end.
  void Accept() {
    if (listener < 0) return;
    int fd = accept4(listener, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
    if (fd < 0) return;
    line.master = fd;
    close(listener);
    listener = -1;
  }
  std::optional<int> exitCode;

  // The BBS takes calls once it has started: until then the call is refused
  // and made again a little later.
  void Dial() {
    // Gives up once the child has ended, as nobody is left to answer. The next attempt is put 50
    // ms ahead before connecting, so a refusal does not lead to a tight loop.
    if (bbsPort == 0 || exitCode || Clock::now() < nextDial) return;
    nextDial = Clock::now() + std::chrono::milliseconds(50);
    int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in at{};
    at.sin_family = AF_INET;
    at.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    at.sin_port = htons(static_cast<uint16_t>(bbsPort));
    if (fd < 0 || connect(fd, reinterpret_cast<sockaddr*>(&at), sizeof at) != 0) {
      if (fd >= 0) close(fd);
      return;
    }
    // Connecting is done in blocking mode, which on loopback is answered or refused promptly; the
    // socket is switched only afterwards, for Pump's reads.
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
    line.master = fd;
    bbsPort = 0;
  }

  void Reap() {
    // A child can be waited for once, so the result is stored and later calls return here. An end
    // by signal is reported as a shell does: SIGKILL, number 9, gives 137.
    if (pid < 0 || exitCode) return;
    int status = 0;
    if (waitpid(pid, &status, WNOHANG) != pid) return;
    exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  }

  // Takes what both ptys hold, waiting up to `wait` for the first byte or
  // the child's end. True when anything was read.
  bool Pump(std::chrono::milliseconds wait) {
    Dial();
    // While a call is pending, the wait is cut to 50 ms so that the next Pump can dial again;
    // otherwise a long wait would sleep through the moment the BBS starts listening.
    if (bbsPort != 0) wait = std::min(wait, std::chrono::milliseconds(50));
    // Room for both terminals, pidFd and the listener. The last two leave their entry in `terms`
    // null, so the read loop skips them: they only end the poll early, and Reap and Accept deal
    // with them.
    pollfd fds[4];
    Terminal* terms[4] = {};
    int n = 0;
    for (Terminal* term : {&line, &local}) {
      if (term->master < 0 || (term == &line && lineFrozen)) continue;
      fds[n] = {term->master, POLLIN, 0};
      terms[n++] = term;
    }
    if (pidFd >= 0 && !exitCode) fds[n++] = {pidFd, POLLIN, 0};
    if (listener >= 0) fds[n++] = {listener, POLLIN, 0};
    if (poll(fds, n, static_cast<int>(wait.count())) <= 0) return false;
    Accept();
    bool got = false;
    for (int i = 0; i < n; ++i) {
      if (!terms[i] || !(fds[i].revents & (POLLIN | POLLHUP | POLLERR))) continue;
      char buffer[4096];
      // Reads on until the line is empty, closed or fails. A hang-up is read as well, because
      // output may still be queued behind it.
      for (;;) {
        ssize_t got_now = read(terms[i]->master, buffer, sizeof buffer);
        if (got_now > 0) {
          Feed(*terms[i], buffer, static_cast<size_t>(got_now));
          got = true;
          continue;
        }
        if (got_now < 0 && errno == EINTR) continue;
        break;
      }
    }
    Reap();
    return got;
  }

  void Drain() {
    // Ends at the first Pump that read nothing, so the screen then holds everything that had
    // arrived.
    while (Pump(std::chrono::milliseconds(0))) {
    }
  }

  bool WaitFor(Terminal& term, const std::string& text, std::chrono::milliseconds wait) {
    const auto deadline = Clock::now() + wait;
    for (;;) {
      // The screen is checked before the deadline, so text already shown counts even with a wait
      // of zero.
      if (ShowsText(term, text)) return true;
      if (exitCode || pid < 0) {
        // The child's last output may still lie in the line when its end is noticed, so it is read
        // before the final answer.
        Drain();
        return ShowsText(term, text);
      }
      auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
      if (left.count() <= 0) return false;
      Pump(std::min(left, std::chrono::milliseconds(50)));
    }
  }

  void Send(Terminal& term, const std::string& bytes) {
    const auto deadline = Clock::now() + kDefaultWait;
    size_t done = 0;
    while (done < bytes.size() && term.master >= 0 && Clock::now() < deadline) {
      ssize_t n = write(term.master, bytes.data() + done, bytes.size() - done);
      if (n > 0) {
        done += static_cast<size_t>(n);
      } else if (n < 0 && errno != EAGAIN && errno != EINTR) {
        break;
      } else {
        // The line is full. Reading the door's output meanwhile avoids a deadlock in which the
        // door waits to write and so does not read what is typed. What does not get through within
        // kDefaultWait is dropped without an error.
        Pump(std::chrono::milliseconds(5));
      }
    }
  }
};

bool DoorProcess::HandedSocketStillWorks() {
  Terminal& line = state_->line;
  // Leftover output would otherwise be read in place of the test byte. The child should no longer
  // be reading the socket, as it shares the receive queue of the slave end and could take the byte
  // first.
  state_->Drain();
  // False too for lines without a harness copy of the child's end, and after HangUp.
  if (line.master < 0 || line.slave < 0) return false;
  // Both ways, one byte each, through the descriptors as they are.
  auto passes = [](int from, int to) {
    char out = 'k', in = 0;
    if (write(from, &out, 1) != 1) return false;
    pollfd ready = {to, POLLIN, 0};
    return poll(&ready, 1, 1000) == 1 && read(to, &in, 1) == 1 && in == out;
  };
  return passes(line.master, line.slave) && passes(line.slave, line.master);
}

namespace {

// The child's descriptors, by number.
std::vector<int> DescriptorsOf(pid_t pid) {
  // A process that is gone has no such directory; the error is swallowed and the list is empty.
  std::vector<int> fds;
  std::error_code ignored;
  for (const auto& entry : std::filesystem::directory_iterator(
           "/proc/" + std::to_string(pid) + "/fd", ignored))
    fds.push_back(std::atoi(entry.path().filename().c_str()));
  return fds;
}

}  // namespace

int DoorProcess::TakeDoorsLineFile() {
  State& s = *state_;
  const std::string name = s.lineName;
  for (int fd : DescriptorsOf(s.pid)) {
    std::error_code ignored;
    const std::string target = std::filesystem::read_symlink(
        "/proc/" + std::to_string(s.pid) + "/fd/" + std::to_string(fd), ignored).string();
    // Copies the child's descriptor into this process. Both then refer to the same open file, and
    // the caller owns the returned number and has to close it.
    if (target == name) return static_cast<int>(syscall(SYS_pidfd_getfd, s.pidFd, fd, 0));
  }
  return -1;
}

bool DoorProcess::DoorStillHolds(int file) const {
  const State& s = *state_;
  for (int fd : DescriptorsOf(s.pid)) {
    // kcmp gives 0 only for the same open file, not merely the same device: a door that closed the
    // line and opened it afresh no longer counts as holding it.
    if (syscall(SYS_kcmp, getpid(), s.pid, KCMP_FILE, file, fd) == 0) return true;
  }
  return false;
}

bool DoorProcess::Connected() const { return state_->line.master >= 0; }

DoorProcess::DoorProcess() : state_(std::make_unique<State>()) {
  for (;;) {
    std::string name = "klinkum-test-" + std::to_string(getpid()) + "-" +
                       std::to_string(DirCounter++);
    state_->root = std::filesystem::temp_directory_path() / name;
    // mkdir itself claims the name, so two programs cannot end up with the same directory. One
    // left behind by an earlier process with the same id gives EEXIST, and the next counter value
    // is tried.
    if (mkdir(state_->root.c_str(), 0700) == 0) break;
    if (errno != EEXIST) SystemFailure("mkdir " + state_->root.string());
  }
  // Lower-case names only: the door upper-cases the drop-file path and
  // finds each component again ignoring case.
  state_->work = state_->root / "node";
  std::filesystem::create_directory(state_->work);
}

DoorProcess::~DoorProcess() {
  // Once exitCode is set the child has been waited for and its id may belong to another process,
  // so nothing is killed then.
  if (state_->pid > 0 && !state_->exitCode) {
    kill(-state_->pid, SIGKILL);  // the child leads its own session and group
    // Needed when the child has not reached setsid yet: its group does not exist then, and the
    // call above misses it.
    kill(state_->pid, SIGKILL);
    int status = 0;
    waitpid(state_->pid, &status, 0);
  }
  if (state_->pidFd >= 0) close(state_->pidFd);
  if (state_->listener >= 0) close(state_->listener);
  // The overload with an error code, because an exception must not leave a destructor.
  std::error_code ignored;
  std::filesystem::remove_all(state_->root, ignored);
}

std::string DoorProcess::WorkDir() const { return state_->work.string(); }

std::string DoorProcess::Path(const std::string& name) const {
  return (state_->work / name).string();
}

void DoorProcess::WriteFile(const std::string& name, const std::string& bytes) const {
  std::ofstream out(Path(name), std::ios::binary | std::ios::trunc);
  out << bytes;
  if (!out) throw std::runtime_error("cannot write " + Path(name));
}

bool DoorProcess::FileExists(const std::string& name) const {
  return std::filesystem::exists(state_->work / name);
}

std::string DoorProcess::ReadFile(const std::string& name) const {
  // A missing file reads as empty; FileExists tells the two apart.
  std::ifstream in(Path(name), std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// Order matters here: the terminals are opened and their settings recorded before the fork, so
// that the "at start" values precede any change by the child. Strings for execve are also built
// before it, since a forked copy of a threaded program should not allocate memory.
void DoorProcess::Start(const DoorLaunch& launch) {
  State& s = *state_;
  if (s.pid > 0) throw std::logic_error("DoorProcess started twice");
  if (launch.line == LineKind::kStandardIo && launch.localTerminal) {
    throw std::logic_error("with the line on standard input and output there is no local terminal");
  }
  std::vector<std::string> arguments = launch.arguments;
  if (launch.line == LineKind::kInheritedSocket) {
    OpenSocketLine(s.line);
  } else if (launch.line == LineKind::kCallToBbs) {
    StartEmulator(s.line, true);
    s.line.telnet = true;
    // The port is free again when this returns, and the child is told to listen on it. Dial calls
    // it from Pump until the child answers.
    s.bbsPort = FreeLoopbackPort();
    for (std::string& a : arguments) {
      if (size_t at = a.find("{port}"); at != std::string::npos) a.replace(at, 6, std::to_string(s.bbsPort));
    }
  } else if (launch.line == LineKind::kTcpListener) {
    StartEmulator(s.line, true);
    // The listener is open before the child exists, so the child's first connect finds it. The
    // first {port} of each argument is replaced: with port 40123, "host:{port}" becomes
    // "host:40123".
    const std::string port = std::to_string(Listen(s.listener));
    for (std::string& a : arguments) {
      if (size_t at = a.find("{port}"); at != std::string::npos) a.replace(at, 6, port);
    }
  } else {
    OpenTerminal(s.line, true);
  }
  if (launch.caller != CallerTerminal::kCp437) {
    // Feed now passes high bytes through unchanged, and the emulator decodes them as UTF-8 or as
    // single bytes. The `caller` flag below keeps the form feed translation going for such a
    // terminal.
    s.line.cp437 = false;
    vterm_set_utf8(s.line.vt, launch.caller == CallerTerminal::kUtf8 ? 1 : 0);
  }
  s.line.caller = true;
  s.line.answers = launch.callerAnswers;
  if (launch.localTerminal) OpenTerminal(s.local, launch.localCp437, launch.localRows, launch.localCols);
  s.lineAtStart = SettingsNow(s.line);
  if (launch.localTerminal) s.localAtStart = SettingsNow(s.local);

  std::map<std::string, std::string> env = HarnessEnvironment();
  if (launch.localTerminal) env["TERM"] = "xterm-256color";
  // The sysop's locale names the local terminal's set, UTF-8 unless a test says otherwise.
  if (launch.localTerminal) {
    // LC_ALL and LC_CTYPE outrank LANG, so one inherited from the harness would override the set
    // chosen here.
    env.erase("LC_ALL");
    env.erase("LC_CTYPE");
    env["LANG"] = launch.localCp437 ? "C" : "C.UTF-8";
  }
  // The child opens its COM port by this path. It is remembered because TakeDoorsLineFile finds
  // the door's descriptor by comparing names.
  if (launch.line == LineKind::kComPort) env["COM1"] = s.lineName = ttyname(s.line.slave);
  // The test's own variables come last and so win over everything set above, TERM and LANG
  // included.
  for (const auto& [name, value] : launch.environment) env[name] = value;
  if (env.count("LD_PRELOAD")) {
    // A preloaded library comes before the sanitizer runtime; let it.
    std::string& asan = env["ASAN_OPTIONS"];
    // Options are separated by colons and existing ones are kept: "detect_leaks=0" becomes
    // "detect_leaks=0:verify_asan_link_order=0".
    asan += (asan.empty() ? "" : ":") + std::string("verify_asan_link_order=0");
  }
  std::vector<std::string> envText = EnvironmentLines(env);
  // The pointers lead into envText, which must stay unchanged until execve; the same holds for
  // argv and argText.
  std::vector<char*> envp = ExecList(envText);
  std::string program = launch.program;
  if (launch.user != 0) {
    std::string why;
    program = RunnableBy(launch.program, launch.user, launch.group, why);
    if (program.empty()) throw std::runtime_error(why);
    // A library preloaded from the build tree must be reachable as well.
    if (auto preload = env.find("LD_PRELOAD"); preload != env.end()) {
      // Each library of the colon-separated list is checked by itself, and its path is replaced by
      // that of a copy where the user cannot reach it.
      std::string list;
      std::stringstream words(preload->second);
      for (std::string word; std::getline(words, word, ':');) {
        if (word.empty()) continue;
        const std::string reachable = RunnableBy(word, launch.user, launch.group, why);
        if (reachable.empty()) throw std::runtime_error(why);
        list += (list.empty() ? "" : ":") + reachable;
      }
      preload->second = list;
    }
  }
  std::vector<std::string> argText = CommandLine(program, arguments);
  std::vector<char*> argv = ExecList(argText);

  const std::string errPath = (s.root / "stderr.txt").string();
  // Opened by the harness, so a child that changes its user can still write to it although the
  // directory is closed to others.
  int errFd = open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  int nullFd = open("/dev/null", O_RDWR | O_CLOEXEC);
  if (errFd < 0 || nullFd < 0) SystemFailure("open");

  pid_t pid = fork();
  if (pid < 0) SystemFailure("fork");
  if (pid == 0) {
    // A new session has no controlling terminal, which TIOCSCTTY below requires, and it makes the
    // child a group leader, so that the destructor can kill its descendants with it.
    setsid();
    // Done before the change of user, because the directory above has mode 0700 and the new user
    // could not pass through it.
    if (chdir(s.work.c_str()) != 0) _exit(127);
    int terminal = launch.line == LineKind::kStandardIo ? s.line.slave
                   : launch.localTerminal             ? s.local.slave
                                                      : -1;
    dup2(terminal >= 0 ? terminal : nullFd, 0);
    // A BBS that is called has its standard output gathered with the errors, so ErrorOutput shows
    // both. dup2 also clears close-on-exec on the new numbers.
    dup2(terminal >= 0 ? terminal : launch.line == LineKind::kCallToBbs ? errFd : nullFd, 1);
    dup2(errFd, 2);
    if (launch.line == LineKind::kInheritedSocket) {
      dup2(s.line.slave, kHandedLineFd);
      fcntl(kHandedLineFd, F_SETFD, 0);  // also when it already had that number
    }
    // Makes the terminal the controlling one, so that /dev/tty opens it and a change of its size
    // is signalled to the child.
    if (terminal >= 0) ioctl(0, TIOCSCTTY, 0);
    // Ignored signals and the signal mask survive execve. Without the reset the child would
    // inherit whatever the test runner had set.
    for (int sig : {SIGPIPE, SIGHUP, SIGTERM, SIGINT, SIGCHLD}) signal(sig, SIG_DFL);
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
    if (launch.user != 0) {
      const gid_t group = launch.group;
      // Groups first and the user last: after setuid the process lacks the right to change its
      // groups. Exit code 126 marks a failure here, 127 one of chdir or execve.
      if (setgroups(1, &group) != 0 || setgid(group) != 0 || setuid(launch.user) != 0) _exit(126);
    }
    execve(argv[0], argv.data(), envp.data());
    _exit(127);
  }
  close(errFd);
  close(nullFd);
  s.pid = pid;
  // Stays -1 where the kernel has no pidfd_open; WaitForExit then looks for the end at shorter
  // intervals.
  s.pidFd = static_cast<int>(syscall(SYS_pidfd_open, pid, 0));
}

int DoorProcess::Pid() const { return state_->pid; }

void DoorProcess::Type(const std::string& bytes) { state_->Send(state_->line, bytes); }

bool DoorProcess::WaitForText(const std::string& text, std::chrono::milliseconds wait) {
  return state_->WaitFor(state_->line, text, wait);
}

std::string DoorProcess::Row(int row) {
  state_->Drain();
  return RowText(state_->line, row);
}

std::string DoorProcess::Screen() {
  state_->Drain();
  return ScreenText(state_->line);
}

std::pair<int, int> DoorProcess::Cursor() {
  state_->Drain();
  VTermPos pos{0, 0};
  if (state_->line.vt) vterm_state_get_cursorpos(vterm_obtain_state(state_->line.vt), &pos);
  // libvterm counts from 0, Row and this from 1, so the top left corner is {1, 1}. That is also
  // the answer before Start.
  return {pos.row + 1, pos.col + 1};
}

// The reference is to the live buffer, which grows with later calls; copy it to compare before and
// after.
const std::string& DoorProcess::Received() {
  state_->Drain();
  return state_->line.received;
}

void DoorProcess::HangUp() {
  Terminal& line = state_->line;
  // Output sent before the hang-up is read first, so it stays on the screen. Both ends are closed
  // because the harness's copy of the slave would otherwise keep the line half alive.
  state_->Drain();
  if (line.master >= 0) close(line.master);
  if (line.slave >= 0) close(line.slave);
  line.master = line.slave = -1;
}

void DoorProcess::StopReading() {
  Terminal& line = state_->line;
  state_->Drain();
  // Pump leaves the line out from here on, so its screen and Received stand still while the door's
  // output backs up. Small socket buffers make that happen after little output.
  state_->lineFrozen = true;
  // The system's minimum; a socket that is no socket (a pty) keeps its own.
  int smallest = 1;
  for (int fd : {line.master, line.slave}) {
    if (fd < 0) continue;
    setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &smallest, sizeof smallest);
    setsockopt(fd, SOL_SOCKET, SO_SNDBUF, &smallest, sizeof smallest);
  }
}

void DoorProcess::TypeLocal(const std::string& bytes) { state_->Send(state_->local, bytes); }

bool DoorProcess::WaitForLocalText(const std::string& text, std::chrono::milliseconds wait) {
  return state_->WaitFor(state_->local, text, wait);
}

std::string DoorProcess::LocalRow(int row) {
  state_->Drain();
  return RowText(state_->local, row);
}

void DoorProcess::ResizeLocal(int rows, int cols) {
  Terminal& local = state_->local;
  // Output drawn for the old size is fed before the size changes. The emulator is then resized
  // ahead of the pty, so that what the child draws on SIGWINCH meets a screen of the new size.
  state_->Drain();
  winsize size{};
  size.ws_row = static_cast<unsigned short>(rows);
  size.ws_col = static_cast<unsigned short>(cols);
  local.rows = rows;
  local.cols = cols;
  if (local.vt) vterm_set_size(local.vt, rows, cols);
  // The kernel sends SIGWINCH to the terminal's foreground process: the child.
  if (local.master >= 0 && ioctl(local.master, TIOCSWINSZ, &size) != 0) SystemFailure("TIOCSWINSZ");
}

std::string DoorProcess::LocalScreen() {
  state_->Drain();
  return ScreenText(state_->local);
}

std::optional<int> DoorProcess::WaitForExit(std::chrono::milliseconds wait) {
  State& s = *state_;
  if (s.pid < 0) return std::nullopt;
  const auto deadline = Clock::now() + wait;
  for (;;) {
    s.Reap();
    if (s.exitCode) {
      // Takes the last output, so that the screen is complete when a test looks at it after the
      // exit.
      s.Drain();
      return s.exitCode;
    }
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
    if (left.count() <= 0) return std::nullopt;
    // Pumping while waiting matters: a child blocked on a full line would not end. With pidFd the
    // poll wakes at the end itself, so 200 ms is only an upper bound; without it the exit is
    // looked for every 10 ms.
    s.Pump(std::min(left, std::chrono::milliseconds(s.pidFd >= 0 ? 200 : 10)));
  }
}

// Still works after the child's exit, as the harness keeps the pty's slave open, and so shows the
// settings the door left behind.
LineSettings DoorProcess::CurrentLineSettings() const { return SettingsNow(state_->line); }

LineSettings DoorProcess::LineSettingsAtStart() const { return state_->lineAtStart; }

LineSettings DoorProcess::CurrentLocalSettings() const { return SettingsNow(state_->local); }

LineSettings DoorProcess::LocalSettingsAtStart() const { return state_->localAtStart; }

std::string DoorProcess::ErrorOutput() const {
  std::ifstream in(state_->root / "stderr.txt", std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

std::map<std::string, std::string> HarnessEnvironment() {
  std::map<std::string, std::string> env;
  for (char** e = environ; *e; ++e) {
    std::string entry = *e;
    // Split at the first equals sign, so a value may contain more of them: "A=b=c" gives A the
    // value "b=c". Entries without one are left out.
    auto eq = entry.find('=');
    if (eq != std::string::npos) env[entry.substr(0, eq)] = entry.substr(eq + 1);
  }
  return env;
}

std::vector<std::string> EnvironmentLines(const std::map<std::string, std::string>& env) {
  std::vector<std::string> lines;
  for (const auto& [name, value] : env) lines.push_back(name + "=" + value);
  return lines;
}

namespace {

// Whether `user` of `group` may enter every directory above `path` and do
// `need` (as rwx bits 4, 2, 1) with the file itself.
bool Reaches(const std::filesystem::path& path, unsigned user, unsigned group, mode_t need) {
  std::filesystem::path at;
  for (auto part = path.begin(); part != path.end(); ++part) {
    at /= *part;
    struct stat info;
    if (stat(at.c_str(), &info) != 0) return false;
    const bool last = std::next(part) == path.end();
    // A directory needs just the search bit, 1; the last part needs what was asked for. For
    // /opt/bin/door and 5, the directories /, /opt and /opt/bin are checked for 1 and door for
    // read and execute.
    const mode_t want = last ? need : 1;
    // One class decides, as in the kernel: an owner is judged by the owner bits even where the
    // others have more. Further groups are not considered, which fits Start, where the child gets
    // a single one.
    const mode_t bits = info.st_uid == user    ? (info.st_mode >> 6) & 7
                        : info.st_gid == group ? (info.st_mode >> 3) & 7
                                               : info.st_mode & 7;
    if ((bits & want) != want) return false;
  }
  return true;
}

// Copies for other users, by the program they were made of.
struct ProgramCopies {
  std::filesystem::path dir;
  std::map<std::string, std::string> byProgram;
  // Runs when the test program exits normally, as the one object is a static in Copies; until then
  // the copies are shared by all DoorProcess objects.
  ~ProgramCopies() {
    std::error_code ignored;
    if (!dir.empty()) std::filesystem::remove_all(dir, ignored);
  }
};

ProgramCopies& Copies() {
  static ProgramCopies copies;
  return copies;
}

// The program a copy was made of, or `program` itself.
std::string OriginalOf(const std::string& program) {
  for (const auto& [original, copy] : Copies().byProgram)
    if (copy == program) return original;
  return program;
}

}  // namespace

std::string RunnableBy(const std::string& program, unsigned user, unsigned group, std::string& why) {
  const std::filesystem::path absolute = std::filesystem::absolute(program);
  // 5 is read and execute. A program that can be reached keeps its path and is not copied.
  if (Reaches(absolute, user, group, 5)) return program;
  ProgramCopies& copies = Copies();
  if (auto known = copies.byProgram.find(program); known != copies.byProgram.end()) return known->second;
  if (copies.dir.empty()) {
    std::string pattern = (std::filesystem::temp_directory_path() / "klinkum-programs-XXXXXX").string();
    // mkdtemp makes the directory with mode 0700, which the other user could not enter. It fills
    // in the name in place, hence the writable string.
    if (!mkdtemp(pattern.data()) || chmod(pattern.c_str(), 0755) != 0) {
      why = "no directory for a copy of " + program + ": " + std::strerror(errno);
      return "";
    }
    copies.dir = pattern;
  }
  // The running number keeps programs of the same file name apart: two called "door" become
  // "0-door" and "1-door".
  const std::filesystem::path copy = copies.dir / (std::to_string(copies.byProgram.size()) + "-" +
                                                   absolute.filename().string());
  std::error_code error;
  std::filesystem::copy_file(absolute, copy, error);
  if (!error) std::filesystem::permissions(copy, std::filesystem::perms(0755), error);
  // The copy is checked as well, since the temporary directory itself may lie below one the user
  // cannot enter.
  if (error || !Reaches(copy, user, group, 5)) {
    why = "user " + std::to_string(user) + " reaches neither " + program + " nor a copy in " +
          copies.dir.string() + (error ? ": " + error.message() : "");
    return "";
  }
  return copies.byProgram[program] = copy.string();
}

std::vector<std::string> CommandLine(const std::string& program,
                                     const std::vector<std::string>& arguments) {
  std::vector<std::string> words = {program};
  // Programs built for another architecture run in its emulator, as the
  // kernel would run them with binfmt_misc set up; a copy for another user too.
  const char* emulator = std::getenv("KLINKUM_EMULATOR");
  // A copy has another path than the binaries compared below, so it is traced back to its original
  // first.
  const std::string original = OriginalOf(program);
  if (emulator && *emulator &&
      (original == KlinkumBinary() || original == DoorProbeBinary() || original == TestBbsBinary()))
    words.insert(words.begin(), emulator);
  words.insert(words.end(), arguments.begin(), arguments.end());
  return words;
}

// The list borrows the words' own buffers, so `words` has to outlive it unchanged. The null at the
// end is how execve finds the end.
std::vector<char*> ExecList(std::vector<std::string>& words) {
  std::vector<char*> list;
  for (std::string& word : words) list.push_back(word.data());
  list.push_back(nullptr);
  return list;
}

int FreeLoopbackPort() {
  int fd = -1;
  const int port = Listen(fd);
  close(fd);
  return port;
}

namespace {

// A cross build's programs replace this build's own (see tests/CMakeLists.txt).
std::string FromEnvironment(const char* name, const char* builtIn) {
  const char* value = std::getenv(name);
  // A variable that is set but empty counts, and gives an empty path instead of the built-in one.
  return value ? value : builtIn;
}

}  // namespace

std::string KlinkumBinary() { return FromEnvironment("KLINKUM_BINARY", KLINKUM_BINARY); }

std::string DoorProbeBinary() { return FromEnvironment("DOOR_PROBE_BINARY", DOOR_PROBE_BINARY); }

std::string TestBbsBinary() { return FromEnvironment("TEST_BBS_BINARY", ""); }

std::string CrashAfterShim() { return FromEnvironment("CRASH_AFTER_SHIM", CRASH_AFTER_SHIM); }

std::string FullDiskShim() { return FromEnvironment("FULL_DISK_SHIM", FULL_DISK_SHIM); }

std::string EmulatorLacksTerminalDevice() {
  const char* emulator = std::getenv("KLINKUM_EMULATOR");
  if (!emulator || !*emulator) return {};
  return std::string(emulator) + " has no TIOCGDEV: the program cannot tell /dev/tty's device";
}

std::string FakeTimeLibrary() {
  // The programs of another architecture preload that architecture's
  // library; empty when it has none.
  if (const char* target = std::getenv("FAKETIME_LIBRARY")) {
    // Once the variable is set the paths below are not tried, even if it is empty or names an
    // unreadable file: those libraries may be of the wrong architecture.
    return *target && access(target, R_OK) == 0 ? target : "";
  }
  for (const char* path : {"/usr/lib/x86_64-linux-gnu/faketime/libfaketime.so.1",
                           "/usr/lib/faketime/libfaketime.so.1"}) {
    if (access(path, R_OK) == 0) return path;
  }
  return {};
}

std::vector<std::pair<std::string, std::string>> FakeTimeEnvironment(const std::string& setting) {
  // A sanitizer runtime must not refuse the preloaded clock library.
  const char* asan = std::getenv("ASAN_OPTIONS");
  // Start lets a test's variables replace inherited ones, so the harness's own options are carried
  // along here or they would be lost.
  std::string asanOptions = asan && *asan ? std::string(asan) + ":" : "";
  return {{"LD_PRELOAD", FakeTimeLibrary()},
          {"FAKETIME", setting},
          {"FAKETIME_NO_CACHE", "1"},
          // Some architectures' builds leave the monotonic clock, which
          // times every pause, alone unless told.
          {"FAKETIME_DONT_FAKE_MONOTONIC", "0"},
          {"ASAN_OPTIONS", asanOptions + "verify_asan_link_order=0"}};
}
