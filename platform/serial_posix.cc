// The caller's line on a POSIX system.
//
// Direct mode opens the serial device named by COMn (else /dev/ttyS(n-1))
// and drives it raw, non-blocking, with the settings and modem lines kept
// to be put back at ClosePort. FOSSIL mode uses the line the BBS connected
// to our standard input and output; those descriptors are shared with the
// BBS, so they stay blocking. A terminal among them is opened once more for
// a non-blocking description of our own, a socket is read and written call
// by call without waiting, and anything else is polled before each read or
// write. Direct mode's own descriptor is non-blocking: it reads and writes
// at once and polls only when the line would block.
//
// A key costs one wait, one read and one write: the input wait's poll
// tells ReadChar whether bytes came and whether the line hung up, and a
// look that found nothing holds until the next wait. DCD is asked at most
// every few milliseconds.
//
// Carrier is DCD where the device reports it. A pty or socket has no DCD:
// its line is there until the other side hangs up, which shows as end of
// file, POLLHUP, EIO, EPIPE or ECONNRESET. SIGHUP and SIGTERM from the BBS
// mean the same. Once seen, a loss stays until the port is opened again.
//
// Direct mode may also drive a line the BBS handed over (handed_line.h): an
// inherited descriptor is shared with the BBS like FOSSIL mode's, so it is
// driven the same way and left open at ClosePort; the door's
// own TCP connection is driven like its own device.
#include "platform/serial_posix.h"

#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <exception>
#include <string>

#include "platform/clock.h"
#include "platform/console_posix.h"
#include "platform/errors.h"
#include "platform/failure.h"
#include "platform/handed_line.h"
#include "platform/local_screen.h"
#include "platform/places.h"
#include "platform/serial.h"
#include "platform/telnet.h"

namespace klinkum {

namespace {

struct SavedTerminal {
  bool Saved = false;
  termios Settings{};
};

enum class Source { kDevice, kInherited, kTcp };

// What the last look at the line's input found. A wait's "nothing" holds
// until the next wait; a read that took all there was makes the next
// ReadChar answer "none" without a look, so that the input loop waits.
enum class Look { kUnknown, kReadable, kNothing, kTaken };

struct {
  bool Open = false;
  bool Fossil = false;
  Source From = Source::kDevice;   // where direct mode finds its line
  int HandedFd = -1;               // the inherited descriptor or our connection
  bool Telnet = false;             // the handed socket carries telnet
  TelnetInput TelnetState;
  bool SharedFds = false;          // the BBS's descriptors: blocking, polled first
  bool Socket = false;             // a socket both ways: each call is non-blocking
  int OwnFd = -1;                  // the BBS's terminal opened once more, ours to close
  int InFd = -1;
  int OutFd = -1;
  int FossilIn = 0;
  int FossilOut = 1;
  std::string DeviceName;          // what the log calls the open line
  SavedTerminal Terminal;          // what ClosePort puts back
  SavedTerminal Applied;           // what the open set, for a re-open in place
  bool ModemSaved = false;
  int ModemLines = 0;              // DTR and RTS as found
  bool NoModemLines = false;       // pty or socket: no DCD to ask for
  bool Gone = false;               // the other side hung up
  bool Stalled = false;            // ... or took no output for kStallSeconds
  void (*Handler)() = nullptr;
  bool EventEnabled = false;
  bool RaisedForThisLoss = false;
  unsigned char Buffer[257];        // a read, and room for a telnet IAC left over
  size_t Next = 0;
  size_t End = 0;
  Look Looked = Look::kUnknown;    // what the last look at the line found
  bool DcdKnown = false;           // Dcd holds what was asked at DcdAskedAt
  int Dcd = -1;
  int64_t DcdAskedAt = 0;
  CharacterSet Set = CharacterSet::kCp437;  // the caller's
  Utf8Input Decoder;
  bool GuardsInstalled = false;
  std::terminate_handler PreviousTerminate = nullptr;
} Port;

// A caller who stops reading must not hold the node: a line that takes no
// byte for this long counts as gone.
constexpr int64_t kStallSeconds = 60;

volatile sig_atomic_t HangupSeen = 0;
int WakePipe[2] = {-1, -1};

void NoteHangup(int) {
  int saved = errno;
  HangupSeen = 1;
  if (WakePipe[1] >= 0) {
    char byte = 1;
    [[maybe_unused]] ssize_t n = write(WakePipe[1], &byte, 1);
  }
  errno = saved;
}

speed_t SpeedConstant(int32_t speed) {
  switch (speed) {
    case 300: return B300;
    case 1200: return B1200;
    case 2400: return B2400;
    case 4800: return B4800;
    case 9600: return B9600;
    case 19200: return B19200;
    case 38400: return B38400;
    case 57600: return B57600;
    case 115200: return B115200;
    case 230400: return B230400;
    default: return B0;
  }
}

// Raw bytes both ways. Character size, parity and speed stay as the BBS
// left them unless asked for; flow control is set as asked.
void MakeRaw(termios& settings, int16_t dataBits, int16_t parity, int32_t speed,
             int16_t flowControl) {
  settings.c_iflag &= ~(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL | IXON |
                        IXOFF | IXANY);
  settings.c_oflag &= ~OPOST;
  settings.c_lflag &= ~(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
  settings.c_cflag |= CREAD;
  settings.c_cflag &= ~HUPCL;  // closing must not drop DTR and with it the call
  settings.c_cc[VMIN] = 1;
  settings.c_cc[VTIME] = 0;
  if (dataBits >= 5 && dataBits <= 8) {
    static const tcflag_t kSizes[] = {CS5, CS6, CS7, CS8};
    settings.c_cflag = (settings.c_cflag & ~CSIZE) | kSizes[dataBits - 5];
  }
  switch (parity) {
    case 'N': case 'n': settings.c_cflag &= ~PARENB; break;
    case 'E': case 'e': settings.c_cflag = (settings.c_cflag | PARENB) & ~PARODD; break;
    case 'O': case 'o': settings.c_cflag |= PARENB | PARODD; break;
    default: break;
  }
  if (speed != 0 && SpeedConstant(speed) != B0) {
    cfsetispeed(&settings, SpeedConstant(speed));
    cfsetospeed(&settings, SpeedConstant(speed));
  }
  if (flowControl & 1) settings.c_iflag |= IXON | IXOFF;
  if (flowControl & 2) {
    settings.c_cflag |= CRTSCTS;
  } else {
    settings.c_cflag &= ~CRTSCTS;
  }
}

void ApplyRaw(int fd, int16_t dataBits, int16_t parity, int32_t speed, int16_t flowControl) {
  Port.Terminal.Saved = tcgetattr(fd, &Port.Terminal.Settings) == 0;
  if (!Port.Terminal.Saved) return;  // not a terminal: a socket or a pipe
  termios raw = Port.Terminal.Settings;
  MakeRaw(raw, dataBits, parity, speed, flowControl);
  tcsetattr(fd, TCSANOW, &raw);
  Port.Applied = {true, raw};
}

void RestoreTerminal(int fd) {
  if (Port.Terminal.Saved) tcsetattr(fd, TCSANOW, &Port.Terminal.Settings);
  Port.Terminal.Saved = false;
}

// Asked once per open: a device without modem lines never grows them.
bool LacksModemLines(int fd) {
  int lines = 0;
  return ioctl(fd, TIOCMGET, &lines) != 0 && (errno == ENOTTY || errno == EINVAL);
}

// A drop of DCD is seen within this time; every pass of the input loop
// and every write asking the modem would cost a system call each.
constexpr int64_t kDcdAskMs = 20;

// DCD where the device has modem lines; -1 where it has none (pty, socket).
int DcdState(int fd) {
  if (Port.NoModemLines) return -1;
  const int64_t now = MonotonicMilliseconds();
  if (Port.DcdKnown && now - Port.DcdAskedAt < kDcdAskMs) return Port.Dcd;
  int lines = 0;
  Port.Dcd = ioctl(fd, TIOCMGET, &lines) != 0 ? -1 : (lines & TIOCM_CAR) != 0 ? 1 : 0;
  Port.DcdKnown = true;
  Port.DcdAskedAt = now;
  return Port.Dcd;
}

// A loss already known, or shown by DCD; without asking the descriptor.
bool LineKnownLost() {
  if (!Port.Open) return false;
  return HangupSeen || Port.Gone || DcdState(Port.InFd) == 0;
}

// A hang-up that no read, write or signal has shown yet shows in a poll
// (POLLHUP, or POLLRDHUP for a TCP peer that closed): the input loop's
// wait has made one just before, NoteLineLook marks what it saw; else
// the line is asked here.
bool LineLost() {
  if (!Port.Open) return false;
  if (LineKnownLost()) return true;
  if (Port.Looked != Look::kUnknown) return false;
  pollfd probe = {Port.InFd, POLLIN | POLLRDHUP, 0};
  if (poll(&probe, 1, 0) == 1) {
    if ((probe.revents & (POLLHUP | POLLERR | POLLNVAL | POLLRDHUP)) != 0) Port.Gone = true;
    if ((probe.revents & POLLIN) != 0) Port.Looked = Look::kReadable;
  }
  return Port.Gone;
}

bool TelnetLine() { return !Port.Fossil && Port.From == Source::kInherited && Port.Telnet; }

void RaiseNoCarrier() {
  if (!Port.EventEnabled || Port.Handler == nullptr || Port.RaisedForThisLoss) return;
  // Marked first: the handler's own output meets the dead line again.
  Port.RaisedForThisLoss = true;
  Port.Handler();
}

void GiveBackAtExit() { ClosePort(); }

// The line and the sysop's terminal as they were found.
void GiveBackEverything() {
  ClosePort();
  RestoreLocalTerminal();
}

void GiveBackOnTerminate() {
  GiveBackEverything();
  if (Port.PreviousTerminate != nullptr) Port.PreviousTerminate();
  std::abort();
}

// Signals that end the program without running exit handlers. The line and
// the terminal go back first, then the signal takes its earlier course: a
// sent signal is sent again, a fault recurs when the instruction is retried.
constexpr int kEndingSignals[] = {SIGINT, SIGQUIT, SIGABRT, SIGSEGV, SIGBUS, SIGFPE, SIGILL};
struct sigaction EarlierAction[NSIG];

void GiveBackAndEnd(int sig, siginfo_t* info, void*) {
  GiveBackEverything();
  sigaction(sig, &EarlierAction[sig], nullptr);
  if (info == nullptr || info->si_code <= 0) raise(sig);
}

[[noreturn]] void RaiseOpenFailure(int err) {
  RaiseFailure(err == EACCES || err == EPERM ? ErrorNumberForErrno(err) : Error::kDeviceUnavailable);
}

bool IsSocket(int fd) {
  struct stat info;
  return fstat(fd, &info) == 0 && S_ISSOCK(info.st_mode);
}

// The BBS's terminal `in` (and `out`, the same device) opened once more:
// a description of our own may be non-blocking without the BBS's turning
// so. -1 when it is no terminal or cannot be opened again.
int OwnDescriptionOf(int in, int out) {
  struct stat a, b;
  if (!isatty(in) || fstat(in, &a) != 0 || fstat(out, &b) != 0 || a.st_rdev != b.st_rdev ||
      !S_ISCHR(b.st_mode))
    return -1;
  const std::string path = "/proc/self/fd/" + std::to_string(in);
  int fd;
  do {
    fd = open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  } while (fd < 0 && errno == EINTR);
  return fd;
}

// Shared descriptors of a terminal or socket need no poll before each call.
void DriveSharedWithoutPolls() {
  Port.OwnFd = OwnDescriptionOf(Port.InFd, Port.OutFd);
  if (Port.OwnFd >= 0) {
    Port.InFd = Port.OutFd = Port.OwnFd;
    Port.SharedFds = false;
  } else if (IsSocket(Port.InFd) && IsSocket(Port.OutFd)) {
    Port.Socket = true;
    Port.SharedFds = false;
  }
}

// The terminal behind `fd`: /dev/tty opened by name is the program's own.
bool SameTerminal(int fd, int other) {
  if (fd < 0 || other < 0) return false;
  unsigned int a = 0, b = 0;
  if (ioctl(fd, TIOCGDEV, &a) != 0 || ioctl(other, TIOCGDEV, &b) != 0) return false;
  return a == b;
}

int OpenDevice(int16_t port) {
  const std::string device = PortDevicePath(port);
  int fd;
  do {
    fd = open(device.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) RaiseOpenFailure(errno);
  Port.DeviceName = device;
  return fd;
}

// A handed serial device is driven as one opened by name; a socket has
// no settings and no modem lines.
void OpenDirect(int16_t port, int16_t dataBits, int16_t parity, int32_t speed,
                int16_t flowControl) {
  if (Port.From != Source::kDevice && Port.HandedFd < 0) RaiseFailure(68);
  const int fd = Port.From == Source::kDevice ? OpenDevice(port) : Port.HandedFd;
  if (Port.From == Source::kInherited) Port.DeviceName = "descriptor " + std::to_string(fd);
  // The program's own terminal as the line is the caller's: it cannot be
  // the sysop's screen and keyboard too.
  if (SameTerminal(fd, LocalKeyboardFd())) ReleaseLocalTerminal();
  Port.SharedFds = Port.From == Source::kInherited;
  Port.TelnetState = {};
  ApplyRaw(fd, dataBits, parity, speed, flowControl);
  Port.ModemSaved = ioctl(fd, TIOCMGET, &Port.ModemLines) == 0;
  int raise = TIOCM_DTR | TIOCM_RTS;
  ioctl(fd, TIOCMBIS, &raise);
  Port.InFd = Port.OutFd = fd;
  if (Port.SharedFds) DriveSharedWithoutPolls();
}

int16_t OpenFossil() {
  bool bothOpen = fcntl(Port.FossilIn, F_GETFD) != -1 && fcntl(Port.FossilOut, F_GETFD) != -1;
  if (!bothOpen) return 0;
  Port.InFd = Port.FossilIn;
  Port.OutFd = Port.FossilOut;
  Port.DeviceName = "standard input and output";
  // A pty the BBS hands over starts cooked and echoing.
  if (isatty(Port.InFd)) ApplyRaw(Port.InFd, 0, 0, 0, 0);
  DriveSharedWithoutPolls();
  return 0x1954;
}

// Waits until `fd` takes output; false when the line went or a second
// passed or a signal came, so that the caller looks at the line again.
bool WaitForRoom(int fd) {
  pollfd wait = {fd, POLLOUT, 0};
  int ready = poll(&wait, 1, 0);
  if (ready == 0) {
    // A stalled line: the sysop sees what the door shows meanwhile.
    DrawLocalTerminal();
    ready = poll(&wait, 1, 1000);
  }
  if (ready < 0 && errno != EINTR) Port.Gone = true;
  if (ready <= 0) return false;
  if ((wait.revents & (POLLHUP | POLLERR | POLLNVAL)) != 0) {
    Port.Gone = true;
    return false;
  }
  return true;
}

// Signals and the exit hook are in place before anything else runs, so
// that even a local session ends cleanly on SIGTERM.
const bool kGuardsAtStart = (InstallLineGuards(), true);

}  // namespace

int HangupWakeFd() { return WakePipe[0]; }

int LineFd() {
  if (!Port.Open || Port.Gone) return -1;
  return Port.InFd;
}

bool LineInputWaiting() { return Port.Open && Port.Next < Port.End; }

void NoteLineLook(short revents, bool lookedForInput) {
  if (!Port.Open) return;
  if ((revents & (POLLHUP | POLLERR | POLLNVAL | POLLRDHUP)) != 0) Port.Gone = true;
  if (lookedForInput) Port.Looked = (revents & POLLIN) != 0 ? Look::kReadable : Look::kNothing;
}

bool HangupSignalled() { return HangupSeen != 0; }

void InstallLineGuards() {
  if (Port.GuardsInstalled) return;
  Port.GuardsInstalled = true;
  if (pipe2(WakePipe, O_CLOEXEC | O_NONBLOCK) != 0) WakePipe[0] = WakePipe[1] = -1;
  struct sigaction action = {};
  action.sa_handler = NoteHangup;
  sigemptyset(&action.sa_mask);
  action.sa_flags = 0;  // no SA_RESTART: a wait in poll or write must wake up
  sigaction(SIGHUP, &action, nullptr);
  sigaction(SIGTERM, &action, nullptr);
  signal(SIGPIPE, SIG_IGN);
  std::atexit(GiveBackAtExit);
  Port.PreviousTerminate = std::set_terminate(GiveBackOnTerminate);
  struct sigaction ending = {};
  ending.sa_sigaction = GiveBackAndEnd;
  ending.sa_flags = SA_SIGINFO;
  sigemptyset(&ending.sa_mask);
  for (int sig : kEndingSignals) {
    sigaction(sig, nullptr, &EarlierAction[sig]);
    // What the BBS chose to ignore stays ignored.
    if (EarlierAction[sig].sa_handler != SIG_IGN) sigaction(sig, &ending, nullptr);
  }
}

std::string StandardIoLineMissingReason() { return ""; }

LineDescription DescribeLine() {
  LineDescription line;
  // The BBS made this terminal for the door when the door leads its session.
  const int own = Port.Open && Port.Fossil ? -1 : STDIN_FILENO;
  if (own >= 0 && isatty(own)) {
    const char* name = ttyname(own);
    line.ownTerminal = name != nullptr ? name : "standard input";
    line.ownTerminalLooksLikeCallers = getsid(0) == getpid() && line.ownTerminal.rfind("/dev/pts/", 0) == 0 &&
                                       !(Port.Open && SameTerminal(own, Port.InFd));
  }
  if (!Port.Open) return line;
  line.name = Port.DeviceName;
  line.telnet = Port.Telnet;
  struct stat info;
  if (fstat(Port.InFd, &info) == 0) {
    if (S_ISSOCK(info.st_mode)) {
      line.kind = Port.From == Source::kTcp ? "a TCP connection the door opened" : "a socket";
    } else if (S_ISFIFO(info.st_mode)) {
      line.kind = "a pipe";
    } else if (isatty(Port.InFd)) {
      line.kind = Port.NoModemLines ? "a terminal without modem lines (a pseudo-terminal)"
                                    : "a serial device with modem lines";
    } else {
      line.kind = "a file";
    }
  }
  winsize size = {};
  if (isatty(Port.InFd) && ioctl(Port.InFd, TIOCGWINSZ, &size) == 0) {
    line.rows = size.ws_row;
    line.cols = size.ws_col;
  }
  return line;
}

namespace {

void WriteToUnopenedLine(const std::string& bytes) {
  const char* next = bytes.data();
  size_t left = bytes.size();
  int64_t lastTaken = MonotonicMilliseconds();
  while (left > 0) {
    // A caller who stopped reading must not keep a door that cannot start.
    if (HangupSeen || MonotonicMilliseconds() - lastTaken >= kStallSeconds * 1000) return;
    pollfd wait = {Port.FossilOut, POLLOUT, 0};
    const int ready = poll(&wait, 1, 1000);
    if (ready < 0 && errno != EINTR) return;
    if (ready <= 0) continue;
    if ((wait.revents & (POLLHUP | POLLERR | POLLNVAL)) != 0) return;
    ssize_t n = write(Port.FossilOut, next, left);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    next += n;
    left -= static_cast<size_t>(n);
    lastTaken = MonotonicMilliseconds();
  }
}

}  // namespace

void SendToUnopenedFossilLine(const std::string& bytes) {
  if (Port.Open || fcntl(Port.FossilOut, F_GETFD) == -1) return;
  // A terminal still cooked would add a CR to the text's own CR LF.
  termios cooked{};
  const bool terminal = tcgetattr(Port.FossilOut, &cooked) == 0 && (cooked.c_oflag & OPOST) != 0;
  if (terminal) {
    termios raw = cooked;
    raw.c_oflag &= ~static_cast<tcflag_t>(OPOST);
    tcsetattr(Port.FossilOut, TCSANOW, &raw);
  }
  WriteToUnopenedLine(bytes);
  // The text was taken as written; the line goes back as the BBS left it
  // (no drain: a caller who stopped reading must not hold the door).
  if (terminal) tcsetattr(Port.FossilOut, TCSANOW, &cooked);
}

void UseFossilFds(int input, int output) {
  Port.FossilIn = input;
  Port.FossilOut = output;
}

int16_t OpenPort(int16_t port, const PortSettings& settings) {
  if (port == 0) return 0;
  InstallLineGuards();
  if (Port.Open) ClosePort();
  Port.Fossil = settings.fossil;
  Port.Gone = false;
  Port.Stalled = false;
  Port.RaisedForThisLoss = false;
  Port.Next = Port.End = 0;
  Port.Decoder = {};
  Port.Socket = false;
  Port.OwnFd = -1;
  Port.Looked = Look::kUnknown;
  Port.DcdKnown = false;
  Port.ModemSaved = false;
  Port.Applied.Saved = false;
  Port.SharedFds = Port.Fossil;
  if (Port.Fossil) {
    const int16_t status = OpenFossil();
    if (status != 0x1954) return status;
  } else {
    OpenDirect(port, settings.dataBits, settings.parity, settings.speed, settings.flowControl);
  }
  Port.NoModemLines = LacksModemLines(Port.InFd);
  Port.Open = true;
  return Port.Fossil ? 0x1954 : 0;
}

void ClosePort() {
  if (!Port.Open) return;
  Port.Open = false;
  RestoreTerminal(Port.InFd);
  if (Port.Fossil) {
    if (Port.OwnFd >= 0) close(Port.OwnFd);
    Port.OwnFd = -1;
    Port.InFd = Port.OutFd = -1;
    return;
  }
  // DTR and RTS as found: the BBS keeps the call up across our close. With
  // HUPCL put back as found, only the BBS's own last close can hang up.
  if (Port.ModemSaved) {
    int lines = TIOCM_DTR | TIOCM_RTS;
    int up = Port.ModemLines & lines;
    int down = lines & ~Port.ModemLines;
    if (up != 0) ioctl(Port.InFd, TIOCMBIS, &up);
    if (down != 0) ioctl(Port.InFd, TIOCMBIC, &down);
  }
  // The inherited descriptor is the BBS's; only our own connection is closed.
  if (Port.From != Source::kInherited || Port.OwnFd >= 0) close(Port.InFd);
  Port.OwnFd = -1;
  Port.InFd = Port.OutFd = -1;
  Port.From = Source::kDevice;
  Port.HandedFd = -1;
}

void SendString(const std::string& text) {
  if (!Port.Open) return;
  const std::string bytes = LineBytes(text, Port.Set, TelnetLine());
  size_t done = 0;
  int64_t lastTaken = MonotonicMilliseconds();
  // A line that hung up fails the write (EIO, EPIPE) or shows it in the
  // wait for room; DCD and the signals are looked at before each write.
  while (done < bytes.size()) {
    if (!Port.Gone && MonotonicMilliseconds() - lastTaken >= kStallSeconds * 1000) {
      Port.Gone = true;
      Port.Stalled = true;
    }
    if (LineKnownLost()) {
      RaiseNoCarrier();
      return;
    }
    // The BBS's descriptors block: a write must not wait on a stalled line.
    if (Port.SharedFds && !WaitForRoom(Port.OutFd)) continue;
    // The BBS's socket is not ours to make non-blocking; each send is.
    ssize_t n = Port.Socket ? send(Port.OutFd, bytes.data() + done, bytes.size() - done,
                                   MSG_DONTWAIT | MSG_NOSIGNAL)
                            : write(Port.OutFd, bytes.data() + done, bytes.size() - done);
    if (n > 0) {
      done += static_cast<size_t>(n);
      lastTaken = MonotonicMilliseconds();
    } else if (n < 0 && errno == EAGAIN) {
      WaitForRoom(Port.OutFd);
    } else if (n < 0 && errno != EINTR) {
      Port.Gone = true;
    }
    // Round again, the loss test comes first.
  }
  if (!LineKnownLost()) Port.RaisedForThisLoss = false;
}

int16_t ReadChar() {
  if (!Port.Open) return 0;
  if (Port.Next == Port.End && Port.Looked == Look::kTaken) {
    Port.Looked = Look::kUnknown;
  } else if (Port.Next == Port.End && !Port.Gone && Port.Looked != Look::kNothing) {
    pollfd probe = {Port.InFd, POLLIN, 0};
    const bool look = Port.SharedFds && Port.Looked == Look::kUnknown;
    if (!look || (poll(&probe, 1, 0) == 1 && probe.revents != 0)) {
      unsigned char bytes[sizeof Port.Buffer - 1];
      ssize_t n = Port.Socket ? recv(Port.InFd, bytes, sizeof bytes, MSG_DONTWAIT)
                              : read(Port.InFd, bytes, sizeof bytes);
      // Less than a read takes was all there was.
      Port.Looked = n > 0 && static_cast<size_t>(n) < sizeof bytes ? Look::kTaken : Look::kUnknown;
      if (n > 0) {
        Port.Next = 0;
        Port.End = static_cast<size_t>(n);
        if (TelnetLine()) {
          Port.End = FilterTelnetInput(Port.TelnetState, bytes, Port.End, Port.Buffer);
        } else {
          std::copy(bytes, bytes + n, Port.Buffer);
        }
        if (Port.Set == CharacterSet::kUtf8)
          Port.End = DecodeCallerInput(Port.Decoder, Port.Buffer, Port.End);
      } else if (n == 0 || (errno != EAGAIN && errno != EINTR)) {
        Port.Gone = true;  // end of file is the other side gone, never "no key"
      }
    }
  }
  if (Port.Next == Port.End) return 0;
  return Port.Buffer[Port.Next++];
}

bool LineStalled() { return Port.Stalled; }

bool CarrierLost() {
  if (!Port.Open) return false;
  if (LineLost()) return true;
  Port.RaisedForThisLoss = false;
  return false;
}

void SetLineCharacterSet(CharacterSet set) { Port.Set = set; }

CharacterSet LineCharacterSet() { return Port.Set; }

void KeepReceived(const std::string& bytes) {
  Port.End = PutBackInFront(bytes, Port.Set, Port.Decoder, Port.Buffer, sizeof Port.Buffer,
                            Port.Next, Port.End);
  Port.Next = 0;
}

bool PortHasModemLines() { return Port.Open && !Port.NoModemLines; }

std::string PortDeviceName() { return Port.Open ? Port.DeviceName : std::string(); }

void SetNoCarrierHandler(void (*handler)()) { Port.Handler = handler; }

void EnableNoCarrierEvent(bool enabled) { Port.EventEnabled = enabled; }

bool IsOpenDescriptor(int fd) { return fd >= 0 && fcntl(fd, F_GETFD) != -1; }

bool IsConnectedSocket(int fd) {
  int type = 0;
  socklen_t length = sizeof type;
  if (!IsOpenDescriptor(fd) || getsockopt(fd, SOL_SOCKET, SO_TYPE, &type, &length) != 0 ||
      type != SOCK_STREAM)
    return false;
  sockaddr_storage peer{};
  socklen_t peerLength = sizeof peer;
  return getpeername(fd, reinterpret_cast<sockaddr*>(&peer), &peerLength) == 0;
}

void UseInheritedLine(int fd, bool telnet) {
  // The sysop's shell must not hold the caller's line open; the flag is
  // this process's own, the BBS's descriptor keeps its flags.
  const int flags = fcntl(fd, F_GETFD);
  if (flags != -1) fcntl(fd, F_SETFD, flags | FD_CLOEXEC);
  Port.From = Source::kInherited;
  Port.HandedFd = fd;
  Port.Telnet = telnet;
}

void ConnectTcpLine(const std::string& host, const std::string& port) {
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* found = nullptr;
  if (getaddrinfo(host.c_str(), port.c_str(), &hints, &found) != 0) RaiseFailure(68);
  int fd = -1;
  for (addrinfo* at = found; at != nullptr && fd < 0; at = at->ai_next) {
    fd = socket(at->ai_family, at->ai_socktype | SOCK_CLOEXEC, at->ai_protocol);
    if (fd < 0) continue;
    // A host that never answers must not hold the caller for minutes.
    timeval limit = {10, 0};
    setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &limit, sizeof limit);
    if (connect(fd, at->ai_addr, at->ai_addrlen) != 0) {
      close(fd);
      fd = -1;
    }
  }
  freeaddrinfo(found);
  if (fd < 0) RaiseFailure(68);
  timeval none = {0, 0};
  setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &none, sizeof none);
  // Keys echo one by one; each must go out at once.
  int on = 1;
  setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
  fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
  Port.From = Source::kTcp;
  Port.HandedFd = fd;
  Port.Telnet = false;
}

bool ReopenLineInPlace() {
  if (!Port.Open || Port.Fossil) return false;
  if (Port.From == Source::kDevice && !Port.NoModemLines) return false;
  if (Port.Applied.Saved) tcsetattr(Port.InFd, TCSANOW, &Port.Applied.Settings);
  return true;
}

}  // namespace klinkum
