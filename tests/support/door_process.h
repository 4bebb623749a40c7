// The real program started as a BBS starts it, for whole-program tests.
//
// A DoorProcess owns a temporary working directory and one child process.
// The caller's line is a pseudo-terminal: either named by COM1 in the
// child's environment (direct mode) or handed over as the child's standard
// input and output (its controlling terminal, as with /FD). It may also be
// a socket: one end of a connected pair inherited as descriptor
// kHandedLineFd and carrying telnet, or a loopback connection the child
// makes to a port the harness listens on (raw bytes). The sysop's
// local screen is a second pseudo-terminal that becomes the child's own
// terminal, or there is none (a headless BBS). Everything the child sends
// is fed into an 80 x 25 terminal emulator per side; both screens are read
// back as code-page-437 bytes, so tests compare with the door's own texts
// ("\xDB", not UTF-8). The caller's terminal is a BBS terminal: CP437
// glyphs for every byte from 128 up, form feed clears the screen; or, when
// the launch says so, one that decodes UTF-8 or a 7-bit one.
//
// Output is taken from the ptys only inside the calls below (every wait
// pumps both sides), so a test that stops calling for a while merely makes
// the child wait on a full line. Every wait is bounded and returns false
// (or nothing) when its deadline passes; none of them asserts.
//
//   DoorProcess door;
//   door.WriteFile("DOOR.CFG", CrLfText(ConfigLines(door.Path("DOOR.SYS"))));
//   door.WriteFile("DOOR.SYS", DoorSysText(DoorSysLines()));
//   door.Start({.program = DoorProbeBinary(), .arguments = {"DOOR.CFG"}});
//   ASSERT_TRUE(door.WaitForText("Your name?"));
//   door.Type("Ann\r");
//   door.HangUp();
//   EXPECT_EQ(door.WaitForExit(), 0);
#pragma once

#include <chrono>
#include <cstdint>
#include <iosfwd>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

/// How the caller's line reaches the child.
enum class LineKind {
  kComPort,     // COM1=<pty slave> in the environment; the door opens it itself
  kStandardIo,  // the pty slave is stdin, stdout and the controlling terminal
  kInheritedSocket,  // a socket pair's end as descriptor kHandedLineFd, telnet
  kTcpListener,      // "{port}" in the arguments: a loopback port the child connects to
  kCallToBbs,        // the child is the BBS: it listens on the loopback port given
                     // as "{port}" in its arguments, and the caller calls there (telnet)
};

/// What the caller's terminal speaks.
enum class CallerTerminal {
  kCp437,  // a BBS terminal: every byte from 128 up is a CP437 glyph
  kUtf8,   // an xterm-like terminal that decodes UTF-8
  kAscii,  // 7-bit: libvterm with UTF-8 off
};

/// The child's descriptor of an inherited socket (DOOR32.SYS line 2).
constexpr int kHandedLineFd = 5;

struct DoorLaunch {
  std::string program;                 // executable, e.g. DoorProbeBinary()
  std::vector<std::string> arguments = {};  // the command tail's words
  LineKind line = LineKind::kComPort;
  bool localTerminal = false;          // a second pty as the child's own terminal
                                       // (only with kComPort; /FD has none)
  bool localCp437 = false;             // the local terminal shows bytes as CP437, not UTF-8
  int localRows = 25;                  // the local terminal's window size
  int localCols = 80;
  std::vector<std::pair<std::string, std::string>> environment = {};  // added or replaced
  unsigned user = 0;   // another user to run as (the harness must be root); 0: the harness's
  unsigned group = 0;  // that user's one group
  CallerTerminal caller = CallerTerminal::kCp437;
  bool callerAnswers = true;  // the caller's terminal answers cursor reports
};

/// Terminal settings of the caller's line as seen from the child's end.
struct LineSettings {
  uint32_t inputFlags = 0, outputFlags = 0, controlFlags = 0, localFlags = 0;
  uint32_t inputSpeed = 0, outputSpeed = 0;
  std::vector<uint8_t> controlChars;
  bool operator==(const LineSettings&) const = default;
  bool Canonical() const;  // line editing on (a pty's first state)
  bool Echoes() const;
};
void PrintTo(const LineSettings& settings, std::ostream* out);

constexpr std::chrono::milliseconds kDefaultWait{5000};

class DoorProcess {
 public:
  /// Creates the temporary working directory; starts nothing yet.
  DoorProcess();
  /// Kills a child still running and removes the directory.
  ~DoorProcess();
  DoorProcess(const DoorProcess&) = delete;
  DoorProcess& operator=(const DoorProcess&) = delete;

  // The working directory (the child's current directory).
  std::string WorkDir() const;
  std::string Path(const std::string& name) const;  // WorkDir() + "/" + name
  void WriteFile(const std::string& name, const std::string& bytes) const;
  bool FileExists(const std::string& name) const;
  std::string ReadFile(const std::string& name) const;  // empty when missing

  /// Starts the child. Fails the test (fatally) when the system refuses.
  void Start(const DoorLaunch& launch);
  int Pid() const;

  // The caller's side.
  void Type(const std::string& bytes);  // as the caller's keys, in one write
  bool WaitForText(const std::string& text, std::chrono::milliseconds wait = kDefaultWait);
  std::string Row(int row);             // 1..25, CP437, trailing blanks cut
  std::string Screen();                 // all rows, "\n" between them
  std::pair<int, int> Cursor();         // row, column counted from 1
  const std::string& Received();        // every byte the child sent so far
  /// The caller drops: the line's master side is closed.
  void HangUp();
  /// The caller's program stops taking bytes but stays connected: nothing
  /// is read from the line any more, and a socket line is left with as
  /// small buffers as the system allows, so that the child soon waits.
  void StopReading();
  /// Inherited socket: the BBS's own copy of the child's end still carries
  /// bytes both ways with the caller's side (the child shut nothing down).
  bool HandedSocketStillWorks();
  /// A copy of the open file the child drives the line through (kComPort),
  /// taken from the child; -1 when it has none. DoorStillHolds tells whether
  /// the child still has that very open file (not one opened again).
  int TakeDoorsLineFile();
  bool DoorStillHolds(int file) const;
  /// TCP listener: whether the child has connected yet.
  bool Connected() const;

  // The sysop's local screen and keyboard (launch.localTerminal).
  void TypeLocal(const std::string& bytes);
  bool WaitForLocalText(const std::string& text,
                        std::chrono::milliseconds wait = kDefaultWait);
  std::string LocalRow(int row);        // 1..rows, mapped back to CP437
  std::string LocalScreen();
  /// The sysop resizes the local terminal's window (the child gets SIGWINCH);
  /// LocalRow and LocalScreen read the new size from then on.
  void ResizeLocal(int rows, int cols);

  /// Exit code (128 + signal number after a signal), or nothing when the
  /// child is still running at the deadline. Output keeps being taken.
  std::optional<int> WaitForExit(std::chrono::milliseconds wait = kDefaultWait);

  /// The line's settings now, read through an end the harness holds open
  /// (valid until HangUp), and as they were before the child started.
  LineSettings CurrentLineSettings() const;
  LineSettings LineSettingsAtStart() const;
  /// The same for the local terminal (launch.localTerminal).
  LineSettings CurrentLocalSettings() const;
  LineSettings LocalSettingsAtStart() const;

  /// What the child wrote to its standard error (kept out of both screens);
  /// a BBS as the child (kCallToBbs) writes its own messages there too.
  std::string ErrorOutput() const;

 private:
  struct State;
  std::unique_ptr<State> state_;
};

/// How the harness starts a child: its own environment as NAME -> value,
/// that map as execve's NAME=value lines, the command line (with the
/// emulator first for a program built for another architecture), and
/// execve's null-ended list of such strings (valid while they live).
std::map<std::string, std::string> HarnessEnvironment();
std::vector<std::string> EnvironmentLines(const std::map<std::string, std::string>& env);
std::vector<std::string> CommandLine(const std::string& program,
                                     const std::vector<std::string>& arguments);
std::vector<char*> ExecList(std::vector<std::string>& words);

/// `program` as `user` of `group` can run it: the program itself when that
/// user reaches it, else a copy in a directory anyone may enter, made once
/// per run and removed at its end (a clone may live under a directory only
/// its owner enters). Empty, with `why` saying so, when neither works.
/// Start runs such a user's program through this.
std::string RunnableBy(const std::string& program, unsigned user, unsigned group, std::string& why);

/// A loopback TCP port that was free a moment ago (nothing listens on it).
int FreeLoopbackPort();

/// The programs under test and the clock library.
std::string KlinkumBinary();
std::string DoorProbeBinary();
/// A Windows build's test BBS (tests/windows/test_bbs.cc), empty when no
/// Windows build is under test.
std::string TestBbsBinary();
/// Preloaded by the crash tests (tests/crash_after_shim.cc) and the
/// full-disk tests (tests/full_disk_shim.cc).
std::string CrashAfterShim();
std::string FullDiskShim();
/// Why the programs under test cannot show a behaviour in the emulator
/// they run in (another architecture's build), or empty when they can.
/// The emulator lacks TIOCGDEV, by which a program tells the terminal
/// behind /dev/tty.
std::string EmulatorLacksTerminalDevice();
/// Path of libfaketime, empty when it is not installed.
std::string FakeTimeLibrary();
/// Environment that runs the child on a faked clock, e.g.
/// FakeTimeEnvironment("@2026-12-22 10:00:50 x10"): starts at that time and
/// runs ten times as fast (waits and poll() time-outs shrink alike).
std::vector<std::pair<std::string, std::string>> FakeTimeEnvironment(const std::string& setting);
