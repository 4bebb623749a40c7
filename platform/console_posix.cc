// The sysop's terminal: draws the virtual local screen and reads the local
// keyboard.
//
// The terminal runs raw with VMIN = VTIME = 0, so reads never wait, and
// without auto-wrap, so the bottom-right cell never scrolls it. What has
// been drawn is kept cell by cell; a drawing sends only the cells that
// differ, each in its PC colour (bright foregrounds as 90-97, blink as SGR 5)
// and as UTF-8, in one write. Console operations only mark the screen
// changed; it is drawn when the door is about to wait, so the sysop sees
// settled screens and a redraw in many small steps costs one write. Keys are
// read one byte at a time until one is complete, so what follows stays
// readable on the descriptor for the input wait.
//
// A terminal of 80 x 25 or more shows the screen at its top left. A smaller
// one shows what fits of rows 1 and on, a line that says the window is too
// small, and the status rows 24 and 25 on its last two rows; nothing is
// ever scrolled. SIGWINCH makes the next drawing, at the next wait (which
// the signal wakes through a pipe), start afresh at the new size.
#include "platform/console_posix.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <deque>
#include <string>

#include "platform/console.h"
#include "platform/cp437.h"
#include "platform/key_decoder.h"
#include "platform/local_screen.h"

namespace klinkum {

namespace {

// How long the rest of a key's sequence may take after its first byte.
constexpr int kSequenceGapMillis = 30;

// PC colour order to ANSI colour order.
constexpr int kPcToAnsi[8] = {0, 4, 2, 6, 1, 5, 3, 7};

// Leaving: colours, cursor and wrapping as a shell expects, cursor below
// the door's screen.
constexpr char kLeaveSequence[] = "\x1B[0m\x1B[?25h\x1B[?7h\x1B[25;1H\r\n";
// Whatever the terminal showed beside the 80 x 25 goes too.
constexpr char kFirstDrawing[] = "\x1B[0m\x1B[?7l\x1B[2J";
constexpr char kSuspendSequence[] = "\x1B[0m\x1B[?25h\x1B[?7h\x1B[H\x1B[2J";

// The terminal's cells that show the virtual screen: the top-left corner,
// up to 80 x 25. Each shows a row of the screen (0 for the too-small line).
struct View {
  int Rows = 25;           // terminal rows used, 1..25
  int Cols = 80;           // terminal columns used, 1..80
  int ScreenRow[26] = {};  // [terminal row] -> screen row, 0: the too-small line
  char Notice[81] = {};    // the too-small line, blank-padded to Cols
};

struct TerminalState {
  View Shown;
  int In = -1;
  int Out = -1;
  termios Saved = {};
  bool Raw = false;
  bool Suspended = false;
  bool Started = false;     // drawn on at all: the first drawing clears it
  bool AtExitSet = false;
  // What the terminal shows now.
  bool DrawnValid = false;
  uint16_t Drawn[25][80] = {};
  int DrawnRow = 0;         // 0: not known
  int DrawnCol = 0;
  int DrawnAttribute = -1;  // -1: not known
  int DrawnCursorVisible = -1;
  bool Changed = true;      // LocalScreen changed since the last drawing
  // Keys.
  std::string KeyPending;
  std::deque<std::string> Keys;
  // What the input wait's poll found on the keyboard; nothing holds until
  // the loop waits again, so a pass of the loop asks it nothing.
  enum class Look { kUnknown, kReadable, kNothing } Looked = Look::kUnknown;
  CharacterSet Set = CharacterSet::kUtf8;  // what the terminal is drawn in
};

TerminalState Terminal;

// Set by SIGWINCH; the pipe wakes the input wait.
volatile sig_atomic_t Resized = 0;
int ResizePipe[2] = {-1, -1};
constexpr uint8_t kNoticeAttribute = 0x4F;  // bright white on red

void AddText(char* out, size_t& at, size_t size, const char* text) {
  while (*text != '\0' && at < size) out[at++] = *text++;
}

void AddDecimal(char* out, size_t& at, size_t size, int value) {
  char digits[8];
  int n = 0;
  do {
    digits[n++] = static_cast<char>('0' + value % 10);
    value /= 10;
  } while (value > 0 && n < 8);
  while (n > 0 && at < size) out[at++] = digits[--n];
}

// The view for a terminal of `rows` x `cols` (0 when unknown: 80 x 25).
View ViewFor(int rows, int cols) {
  View v;
  if (rows <= 0 || cols <= 0) rows = 25, cols = 80;
  v.Rows = rows < 25 ? rows : 25;
  v.Cols = cols < 80 ? cols : 80;
  const bool small = rows < 25 || cols < 80;
  for (int row = 1; row <= v.Rows; ++row) v.ScreenRow[row] = row;
  if (small) {
    // Bottom up: the status rows, the notice, then rows 1 and on.
    int row = v.Rows;
    for (int screenRow = 25; screenRow >= 24 && row >= 1; --screenRow) v.ScreenRow[row--] = screenRow;
    if (row >= 1) v.ScreenRow[row] = 0;
    size_t at = 0;
    const size_t size = static_cast<size_t>(v.Cols);
    AddText(v.Notice, at, size, " Window ");
    AddDecimal(v.Notice, at, size, cols);
    AddText(v.Notice, at, size, "x");
    AddDecimal(v.Notice, at, size, rows);
    AddText(v.Notice, at, size, " is too small for 80x25: ");
    AddText(v.Notice, at, size,
            rows < 25 && cols < 80 ? "rows and columns are cut" : rows < 25 ? "rows are cut" : "columns are cut");
    while (at < size) v.Notice[at++] = ' ';
  }
  return v;
}

View CurrentView(int fd) {
  winsize size = {};
  if (fd < 0 || ioctl(fd, TIOCGWINSZ, &size) != 0) return ViewFor(0, 0);
  return ViewFor(size.ws_row, size.ws_col);
}

// The terminal row that shows screen row `row`, 0 when none does.
int TerminalRowOf(const View& v, int row) {
  for (int at = 1; at <= v.Rows; ++at)
    if (v.ScreenRow[at] == row) return at;
  return 0;
}

void NoteResize(int) {
  const int saved = errno;
  Resized = 1;
  if (ResizePipe[1] >= 0) {
    const char byte = 1;
    [[maybe_unused]] ssize_t ignored = write(ResizePipe[1], &byte, 1);
  }
  errno = saved;
}

void WatchResizes() {
  if (ResizePipe[0] >= 0) return;
  if (pipe2(ResizePipe, O_CLOEXEC | O_NONBLOCK) != 0) ResizePipe[0] = ResizePipe[1] = -1;
  struct sigaction action = {};
  action.sa_handler = NoteResize;
  sigemptyset(&action.sa_mask);
  // Reads and writes carry on; the waits wake through the pipe.
  action.sa_flags = SA_RESTART;
  sigaction(SIGWINCH, &action, nullptr);
}

void ForgetDrawing() {
  Terminal.DrawnValid = false;
  Terminal.DrawnRow = Terminal.DrawnCol = 0;
  Terminal.DrawnAttribute = -1;
  Terminal.DrawnCursorVisible = -1;
}

// Stops drawing and reading without touching the terminal: it is gone.
void DropTerminal() {
  Terminal.In = Terminal.Out = -1;
  Terminal.Raw = false;
  Terminal.KeyPending.clear();
  Terminal.Keys.clear();
}

// Signal-safe: write(2) only.
bool WriteAll(int fd, const char* bytes, size_t size) {
  while (size > 0) {
    ssize_t n = write(fd, bytes, size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    bytes += n;
    size -= static_cast<size_t>(n);
  }
  return true;
}

void Send(const std::string& bytes) {
  if (Terminal.Out < 0 || bytes.empty()) return;
  if (!WriteAll(Terminal.Out, bytes.data(), bytes.size())) DropTerminal();
}

void SetRaw() {
  termios raw = Terminal.Saved;
  raw.c_iflag &= ~static_cast<tcflag_t>(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR |
                                        ICRNL | IXON);
  raw.c_oflag &= ~static_cast<tcflag_t>(OPOST);
  raw.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
  raw.c_cflag &= ~static_cast<tcflag_t>(CSIZE | PARENB);
  raw.c_cflag |= CS8;
  raw.c_cc[VMIN] = 0;
  raw.c_cc[VTIME] = 0;
  Terminal.Raw = tcsetattr(Terminal.In, TCSAFLUSH, &raw) == 0;
}

// One drawing, built without allocating so that the end of the program may
// still draw from a signal handler. The worst case is every cell with its
// own move and colour.
struct DrawBuffer {
  char Bytes[25 * 80 * 23 + 64];
  size_t Size = 0;

  void Add(const char* text, size_t size) {
    if (Size + size > sizeof Bytes) return;
    for (size_t i = 0; i < size; ++i) Bytes[Size++] = text[i];
  }
  void Add(const char* text) {
    size_t size = 0;
    while (text[size] != '\0') ++size;
    Add(text, size);
  }
  void AddNumber(int value) { AddDecimal(Bytes, Size, sizeof Bytes, value); }
};

DrawBuffer Drawing;
// Set while a drawing is built: a signal handler then leaves it alone.
volatile sig_atomic_t DrawingBusy = 0;

void AddUtf8(DrawBuffer& out, uint8_t character) {
  char32_t code = Cp437Unicode[character] == 0 ? U' ' : Cp437Unicode[character];
  char bytes[3];
  size_t size;
  if (code < 0x80) {
    bytes[0] = static_cast<char>(code);
    size = 1;
  } else if (code < 0x800) {
    bytes[0] = static_cast<char>(0xC0 | (code >> 6));
    bytes[1] = static_cast<char>(0x80 | (code & 0x3F));
    size = 2;
  } else {
    bytes[0] = static_cast<char>(0xE0 | (code >> 12));
    bytes[1] = static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    bytes[2] = static_cast<char>(0x80 | (code & 0x3F));
    size = 3;
  }
  out.Add(bytes, size);
}

// In a set of single bytes a control byte would act instead of showing.
void AddCell(DrawBuffer& out, uint8_t character) {
  if (Terminal.Set == CharacterSet::kUtf8) {
    AddUtf8(out, character);
    return;
  }
  char shown = static_cast<char>(character);
  if (character == 0) {
    shown = ' ';
  } else if (character < 32 || character == 127) {
    shown = '?';
  } else if (Terminal.Set == CharacterSet::kAscii) {
    shown = AsciiLookAlike(character);
  }
  out.Add(&shown, 1);
}

void AddColour(DrawBuffer& out, uint8_t attribute) {
  out.Add((attribute & 0x80) ? "\x1B[0;5;" : "\x1B[0;");
  out.AddNumber(kPcToAnsi[attribute & 7] + ((attribute & 8) ? 90 : 30));
  out.Add(";");
  out.AddNumber(kPcToAnsi[(attribute >> 4) & 7] + 40);
  out.Add("m");
}

void AddMove(DrawBuffer& out, int row, int col) {
  out.Add("\x1B[");
  out.AddNumber(row);
  out.Add(";");
  out.AddNumber(col);
  out.Add("H");
}

// Adds what differs between the terminal and LocalScreen, cursor included.
void AddChanges(DrawBuffer& out) {
  auto& t = Terminal;
  const View& v = t.Shown;
  for (int row = 1; row <= v.Rows; ++row) {
    const int screenRow = v.ScreenRow[row];
    for (int col = 1; col <= v.Cols; ++col) {
      uint16_t cell = screenRow > 0 ? TheLocalScreen().Cells[screenRow - 1][col - 1]
                                    : static_cast<uint16_t>(kNoticeAttribute << 8 |
                                                            static_cast<uint8_t>(v.Notice[col - 1]));
      if (t.DrawnValid && t.Drawn[row - 1][col - 1] == cell) continue;
      if (t.DrawnRow != row || t.DrawnCol != col) AddMove(out, row, col);
      uint8_t attribute = static_cast<uint8_t>(cell >> 8);
      if (t.DrawnAttribute != attribute) AddColour(out, attribute);
      AddCell(out, static_cast<uint8_t>(cell & 0xFF));
      t.Drawn[row - 1][col - 1] = cell;
      t.DrawnAttribute = attribute;
      t.DrawnRow = row;
      // Without auto-wrap the cursor stays on the last column.
      t.DrawnCol = col < v.Cols ? col + 1 : 0;
    }
  }
  t.DrawnValid = true;
  // A cursor on a row or column that is cut is not shown.
  const int cursorRow = TerminalRowOf(v, TheLocalScreen().Row);
  const bool shown = cursorRow > 0 && TheLocalScreen().Col <= v.Cols;
  if (shown && (t.DrawnRow != cursorRow || t.DrawnCol != TheLocalScreen().Col)) {
    AddMove(out, cursorRow, TheLocalScreen().Col);
    t.DrawnRow = cursorRow;
    t.DrawnCol = TheLocalScreen().Col;
  }
  int visible = TheLocalScreen().CursorVisible && shown ? 1 : 0;
  if (t.DrawnCursorVisible != visible) out.Add(visible ? "\x1B[?25h" : "\x1B[?25l");
  t.DrawnCursorVisible = visible;
  t.Changed = false;
}

// One write: `before`, the changes, `after`. False when a drawing was
// already being built (a signal came in the middle of it).
bool DrawChanges(const char* before = "", const char* after = "") {
  if (DrawingBusy) return false;
  DrawingBusy = 1;
  Drawing.Size = 0;
  Drawing.Add(before);
  AddChanges(Drawing);
  Drawing.Add(after);
  if (Terminal.Out >= 0 && Drawing.Size > 0 &&
      !WriteAll(Terminal.Out, Drawing.Bytes, Drawing.Size))
    DropTerminal();
  DrawingBusy = 0;
  return true;
}

// Whatever resize came before this is drawn now: the size is asked after
// the note of it is taken.
void TakeResizes() {
  Resized = 0;
  char sink[64];
  while (ResizePipe[0] >= 0 && read(ResizePipe[0], sink, sizeof sink) > 0) {
  }
}

void StartDrawing() {
  Terminal.Started = true;
  TakeResizes();
  ForgetDrawing();
  Terminal.Shown = CurrentView(Terminal.Out);
  DrawChanges(kFirstDrawing);
}

// Nothing read: a terminal that hung up reads as nothing too, and would
// keep the input wait's poll awake; let it go.
bool TerminalHungUp() {
  pollfd p = {Terminal.In, POLLIN, 0};
  return poll(&p, 1, 0) > 0 && (p.revents & (POLLHUP | POLLERR | POLLNVAL));
}

bool ByteArrives(int millis) {
  pollfd p = {Terminal.In, POLLIN, 0};
  return poll(&p, 1, millis) > 0 && (p.revents & POLLIN);
}

void Take(std::vector<std::string> keys) {
  for (auto& key : keys) Terminal.Keys.push_back(std::move(key));
}

void RestoreAtExit() { RestoreLocalTerminal(); }

}  // namespace

void AttachLocalTerminalFds(int in, int out) {
  RestoreLocalTerminal();
  if (!isatty(in) || tcgetattr(in, &Terminal.Saved) != 0) return;
  Terminal.In = in;
  Terminal.Out = out;
  Terminal.Suspended = false;
  SetRaw();
  WatchResizes();
  if (!Terminal.AtExitSet) {
    Terminal.AtExitSet = true;
    std::atexit(RestoreAtExit);
  }
  // The first drawing waits for the first wait: a start that ends before
  // it leaves the terminal as it was.
  Terminal.Started = false;
}

void AttachLocalTerminal(bool useProgramTerminal) {
  if (!useProgramTerminal) {
    ReleaseLocalTerminal();
  } else if (isatty(0) && isatty(1)) {
    AttachLocalTerminalFds(0, 1);
  }
}

int LocalKeyboardFd() { return Terminal.In; }

void SetLocalCharacterSet(CharacterSet set) {
  if (Terminal.Set == set) return;
  Terminal.Set = set;
  // Everything drawn so far is in the other set.
  Terminal.DrawnValid = false;
  Terminal.Changed = true;
}

void NoteLocalKeyboardLook(short revents) {
  Terminal.Looked = (revents & (POLLIN | POLLHUP | POLLERR | POLLNVAL)) != 0
                        ? TerminalState::Look::kReadable
                        : TerminalState::Look::kNothing;
}

bool LocalKeyWaiting() { return !Terminal.Keys.empty(); }

void RenderLocalScreen() { Terminal.Changed = true; }

int LocalResizeFd() { return Terminal.In < 0 ? -1 : ResizePipe[0]; }

void DrawLocalTerminal() {
  if (Terminal.Out < 0 || Terminal.Suspended) return;
  if (Resized || !Terminal.Started) {
    StartDrawing();
  } else if (Terminal.Changed) {
    DrawChanges();
  }
}

std::string ReadLocalKey() {
  auto& t = Terminal;
  if (t.In < 0 || t.Suspended) return "";
  // Asked on every pass of the input loop: the input wait has looked
  // already, else one look when nothing is typed.
  if (t.Keys.empty() && t.KeyPending.empty()) {
    if (t.Looked == TerminalState::Look::kNothing) return "";
    if (t.Looked == TerminalState::Look::kUnknown) {
      pollfd p = {t.In, POLLIN, 0};
      if (poll(&p, 1, 0) <= 0 || (p.revents & POLLIN) == 0) {
        if ((p.revents & (POLLHUP | POLLERR | POLLNVAL)) != 0) DropTerminal();
        return "";
      }
    }
    t.Looked = TerminalState::Look::kUnknown;
  }
  bool waited = false;
  while (t.Keys.empty()) {
    unsigned char byte;
    ssize_t n = read(t.In, &byte, 1);
    if (n == 1) {
      waited = false;
      Take(DecodeKeys(t.KeyPending, std::string(1, static_cast<char>(byte)), false));
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && errno != EAGAIN) {
      DropTerminal();
      return "";
    }
    if (t.KeyPending.empty()) {
      if (TerminalHungUp()) DropTerminal();
      return "";
    }
    // The rest of the key may take a moment: a wait like any other.
    if (!waited) DrawLocalTerminal();
    if (!waited && ByteArrives(kSequenceGapMillis)) {
      waited = true;
      continue;
    }
    Take(DecodeKeys(t.KeyPending, "", true));
    if (t.Keys.empty()) return "";
  }
  std::string key = t.Keys.front();
  t.Keys.pop_front();
  return key;
}

void ConsoleBeep() {
  if (!Terminal.Suspended) Send("\a");
}

void SuspendLocalTerminal() {
  auto& t = Terminal;
  if (t.In < 0 || t.Suspended) return;
  if (t.Raw) tcsetattr(t.In, TCSADRAIN, &t.Saved);
  t.Raw = false;
  Send(kSuspendSequence);
  t.Suspended = true;
}

void ResumeLocalTerminal() {
  auto& t = Terminal;
  if (t.In < 0 || !t.Suspended) return;
  t.Suspended = false;
  // The shell may have left settings of its own: start from what we found.
  SetRaw();
  t.KeyPending.clear();
  t.Keys.clear();
  t.Looked = TerminalState::Look::kUnknown;
  StartDrawing();
}

void ReleaseLocalTerminal() {
  auto& t = Terminal;
  if (t.In < 0) return;
  if (t.Started && !t.Suspended) Send(kLeaveSequence);
  if (t.Raw) tcsetattr(t.In, TCSADRAIN, &t.Saved);
  DropTerminal();
  t.Suspended = false;
}

void RestoreLocalTerminal() {
  auto& t = Terminal;
  if (t.In < 0) return;
  int in = t.In, out = t.Out;
  bool raw = t.Raw;
  bool suspended = t.Suspended;
  // The last state stays on the terminal, above the shell's prompt.
  if (!suspended) {
    if (!t.Started) {
      ForgetDrawing();
      t.Shown = CurrentView(out);
    }
    if (!DrawChanges(t.Started ? "" : kFirstDrawing, kLeaveSequence))
      WriteAll(out, kLeaveSequence, sizeof kLeaveSequence - 1);
  }
  t.In = t.Out = -1;
  if (raw) tcsetattr(in, TCSADRAIN, &t.Saved);
  t.Raw = false;
  t.Suspended = false;
}

}  // namespace klinkum
