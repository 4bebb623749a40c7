// The virtual local screen and the console operations over it.
//
// ConsoleWrite is a small ANSI interpreter in the manner of a PC console
// driver: colours work on the attribute bits directly (30-37 change the
// foreground's low three bits, 1 sets intensity, 5 blink, 0 gives 7 on 0).
// ESC[2J and FF clear only the scrolling window, which is the caller's part
// of the screen, so the status line below it does not flicker. A character
// written into column 80 leaves the cursor there with a wrap pending: the
// next printable character starts the next line, while CR, LF or a cursor
// move cancel it. Filling the last row of a 1..25 window therefore does not
// scroll the screen.
#include "platform/local_screen.h"

#include <algorithm>
#include <vector>

#include "platform/bios.h"
#include "platform/console.h"

namespace klinkum {

namespace {

LocalScreenState Screen;

constexpr uint16_t kBlankCell = 0x0720;
// A sequence longer than this is garbage: drop it rather than grow.
constexpr size_t kLongestSequence = 40;

// ANSI colour order to PC colour order.
constexpr uint8_t kAnsiToPc[8] = {0, 4, 2, 6, 1, 5, 3, 7};

uint16_t MakeCell(uint8_t character, uint8_t attribute) {
  return static_cast<uint16_t>(character | (attribute << 8));
}

void BlankRows(int16_t top, int16_t bottom, uint8_t attribute) {
  for (int16_t row = top; row <= bottom; ++row)
    for (int16_t col = 1; col <= 80; ++col)
      Screen.Cells[row - 1][col - 1] = MakeCell(' ', attribute);
}

void ScrollWindowUp() {
  auto& s = Screen;
  for (int16_t row = s.WindowTop; row < s.WindowBottom; ++row)
    std::copy(s.Cells[row], s.Cells[row] + 80, s.Cells[row - 1]);
  BlankRows(s.WindowBottom, s.WindowBottom, s.Attribute);
}

void LineFeed() {
  auto& s = Screen;
  s.WrapPending = false;
  if (s.Row == s.WindowBottom)
    ScrollWindowUp();
  else if (s.Row < 25)
    ++s.Row;
}

void PutPrintable(uint8_t character) {
  auto& s = Screen;
  if (s.WrapPending) {
    s.Col = 1;
    LineFeed();
  }
  s.Cells[s.Row - 1][s.Col - 1] = MakeCell(character, s.Attribute);
  if (s.Col < 80)
    ++s.Col;
  else
    s.WrapPending = true;
}

void ClearWindowAndHome() {
  auto& s = Screen;
  BlankRows(s.WindowTop, s.WindowBottom, s.Attribute);
  s.Row = s.WindowTop;
  s.Col = 1;
  s.WrapPending = false;
}

void MoveCursor(int row, int col) {
  auto& s = Screen;
  s.Row = static_cast<int16_t>(std::clamp(row, 1, 25));
  s.Col = static_cast<int16_t>(std::clamp(col, 1, 80));
  s.WrapPending = false;
}

void SelectGraphics(const std::vector<int>& params) {
  auto& s = Screen;
  uint8_t a = s.Attribute;
  for (int p : params) {
    if (p == 0)
      a = 0x07;
    else if (p == 1)
      a |= 0x08;
    else if (p == 5)
      a |= 0x80;
    else if (p >= 30 && p <= 37)
      a = static_cast<uint8_t>((a & 0xF8) | kAnsiToPc[p - 30]);
    else if (p >= 40 && p <= 47)
      a = static_cast<uint8_t>((a & 0x8F) | (kAnsiToPc[p - 40] << 4));
  }
  s.Attribute = a;
}

// Carries out ESC [ params final; anything unknown is swallowed.
void RunSequence(const std::string& params, char final) {
  std::vector<int> numbers;
  bool any = false;
  int value = 0;
  for (char c : params) {
    if (c >= '0' && c <= '9') {
      value = std::min(value * 10 + (c - '0'), 9999);
      any = true;
    } else if (c == ';') {
      numbers.push_back(any ? value : 0);
      value = 0;
      any = false;
    }
  }
  numbers.push_back(any ? value : 0);
  auto arg = [&](size_t i, int fallback) {
    return i < numbers.size() && numbers[i] > 0 ? numbers[i] : fallback;
  };
  auto& s = Screen;
  switch (final) {
    case 'f':
    case 'H':
      MoveCursor(arg(0, 1), arg(1, 1));
      break;
    case 'A':
      MoveCursor(s.Row - arg(0, 1), s.Col);
      break;
    case 'B':
      MoveCursor(s.Row + arg(0, 1), s.Col);
      break;
    case 'C':
      MoveCursor(s.Row, s.Col + arg(0, 1));
      break;
    case 'D':
      MoveCursor(s.Row, s.Col - arg(0, 1));
      break;
    case 'm':
      SelectGraphics(numbers);
      break;
    case 'J':
      if (numbers[0] == 2) ClearWindowAndHome();
      break;
    case 'K':
      if (numbers[0] == 0)
        for (int16_t col = s.Col; col <= 80; ++col)
          s.Cells[s.Row - 1][col - 1] = MakeCell(' ', s.Attribute);
      break;
    default:
      break;
  }
}

// Feeds one byte while an escape sequence is open (it is in Pending).
void ContinueSequence(uint8_t byte) {
  auto& s = Screen;
  if (s.Pending.size() == 1) {  // just the ESC
    if (byte == '[') {
      s.Pending += '[';
    } else {
      // Not a sequence we know: the ESC goes, the byte is taken as it is.
      s.Pending.clear();
      if (byte == 27)
        s.Pending = "\x1B";
      else
        PutPrintable(byte);
    }
    return;
  }
  if (byte >= 0x40 && byte <= 0x7E) {
    std::string params = s.Pending.substr(2);
    s.Pending.clear();
    RunSequence(params, static_cast<char>(byte));
    return;
  }
  s.Pending += static_cast<char>(byte);
  if (s.Pending.size() > kLongestSequence) s.Pending.clear();
}

void WriteByte(uint8_t byte) {
  auto& s = Screen;
  if (!s.Pending.empty()) {
    ContinueSequence(byte);
    return;
  }
  switch (byte) {
    case 27:
      s.Pending = "\x1B";
      break;
    case 13:
      s.Col = 1;
      s.WrapPending = false;
      break;
    case 10:
      LineFeed();
      break;
    case 8:
      if (s.WrapPending)
        s.WrapPending = false;
      else if (s.Col > 1)
        --s.Col;
      break;
    case 7:
      ConsoleBeep();
      break;
    case 12:
      ClearWindowAndHome();
      break;
    case 9:
      for (int n = 8 - (s.Col - 1) % 8; n > 0 && !s.WrapPending; --n) PutPrintable(' ');
      break;
    default:
      PutPrintable(byte);
      break;
  }
}

bool OnScreen(int16_t row, int16_t col) {
  return row >= 1 && row <= 25 && col >= 1 && col <= 80;
}

}  // namespace

LocalScreenState& TheLocalScreen() { return Screen; }

void ResetLocalScreen() {
  Screen = LocalScreenState{};
  std::fill(&Screen.Cells[0][0], &Screen.Cells[0][0] + 25 * 80, kBlankCell);
  RenderLocalScreen();
}

std::string LocalScreenRowText(int16_t row) {
  std::string text;
  if (row < 1 || row > 25) return text;
  for (uint16_t cell : Screen.Cells[row - 1]) text += static_cast<char>(cell & 0xFF);
  return text;
}

void ConsoleWrite(const std::string& bytes) {
  for (char c : bytes) WriteByte(static_cast<uint8_t>(c));
  RenderLocalScreen();
}

void ConsoleSetCursor(int16_t row, int16_t col) {
  MoveCursor(row, col);
  RenderLocalScreen();
}

int16_t ConsoleCursorRow() { return Screen.Row; }
int16_t ConsoleCursorCol() { return Screen.Col; }

void ConsoleShowCursor(bool visible) {
  Screen.CursorVisible = visible;
  RenderLocalScreen();
}

void ConsoleSetWindow(int16_t top, int16_t bottom) {
  top = std::clamp<int16_t>(top, 1, 25);
  bottom = std::clamp<int16_t>(bottom, top, 25);
  Screen.WindowTop = top;
  Screen.WindowBottom = bottom;
}

void ConsoleSetColor(int16_t fg, int16_t bg) {
  Screen.Attribute = static_cast<uint8_t>(MakeAttribute(fg, bg));
}

void ConsoleClear() {
  ClearWindowAndHome();
  RenderLocalScreen();
}

void ConsolePutCell(int16_t row, int16_t col, uint8_t character, uint8_t attribute) {
  if (!OnScreen(row, col)) return;
  Screen.Cells[row - 1][col - 1] = MakeCell(character, attribute);
  RenderLocalScreen();
}

uint16_t ConsoleCell(int16_t row, int16_t col) {
  return OnScreen(row, col) ? Screen.Cells[row - 1][col - 1] : 0;
}

}  // namespace klinkum
