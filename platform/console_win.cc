// The sysop's console on Windows.
//
// The virtual screen is drawn with virtual-terminal sequences (what changed
// since the last drawing, in UTF-16 so that no code page stands between),
// and the sysop's keys come from the console's input records, extended keys
// by their PC scan codes.
#include <windows.h>

#include <deque>
#include <string>

#include "platform/charset.h"
#include "platform/console.h"
#include "platform/console_win.h"
#include "platform/cp437.h"
#include "platform/local_screen.h"

namespace klinkum {

namespace {

// Maps the PC's three colour bits (blue 1, red 4) to the order of the terminal's sequences (red 1,
// blue 4). PC 6 becomes 3, while 0, 2, 5 and 7 stay as they are.
constexpr int kPcToAnsi[8] = {0, 4, 2, 6, 1, 5, 3, 7};

// Drawn holds the cells last sent and counts only while DrawnValid is set. The -1 in
// DrawnAttribute and DrawnCursorVisible equals no real value, so the first drawing always sends
// colour and cursor state.
struct ConsoleState {
  HANDLE In = nullptr;
  HANDLE Out = nullptr;
  DWORD SavedInMode = 0;
  DWORD SavedOutMode = 0;
  bool Started = false;
  bool Suspended = false;
  bool Changed = true;
  bool DrawnValid = false;
  uint16_t Drawn[25][80] = {};
  int DrawnAttribute = -1;
  int DrawnCursorVisible = -1;
  CharacterSet Set = CharacterSet::kUtf8;
  std::deque<std::string> Keys;
};

ConsoleState Console;

void Send(const std::u16string& text) {
  if (Console.Out == nullptr || text.empty()) return;
  DWORD written = 0;
  WriteConsoleW(Console.Out, text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
}

void AddAscii(std::u16string& out, const char* text) {
  while (*text) out.push_back(static_cast<char16_t>(*text++));
}

void AddNumber(std::u16string& out, int value) { AddAscii(out, std::to_string(value).c_str()); }

// Each branch appends exactly one UTF-16 unit, because DrawChanges counts one column per cell.
// Outside UTF-8, control bytes become a question mark.
void AddCell(std::u16string& out, uint8_t character) {
  if (Console.Set == CharacterSet::kUtf8) {
    out.push_back(Cp437Unicode[character] == 0 ? u' ' : Cp437Unicode[character]);
  } else if (character == 0) {
    out.push_back(u' ');
  } else if (character < 32 || character == 127) {
    out.push_back(u'?');
  } else {
    out.push_back(Console.Set == CharacterSet::kAscii ? static_cast<char16_t>(AsciiLookAlike(character))
                                                      : Cp437Unicode[character]);
  }
}

// Gathers the differences between the virtual screen and Drawn into one string and sends it in a
// single write, ending with the cursor's place, which drawing cells has moved.
void DrawChanges() {
  auto& c = Console;
  std::u16string out;
  int drawnRow = 0, drawnCol = 0;
  for (int row = 1; row <= 25; ++row) {
    for (int col = 1; col <= 80; ++col) {
      const uint16_t cell = TheLocalScreen().Cells[row - 1][col - 1];
      if (c.DrawnValid && c.Drawn[row - 1][col - 1] == cell) continue;
      // A position is sent only when the cell doesn't directly follow the last one drawn, so a
      // changed run on one row costs one sequence.
      if (drawnRow != row || drawnCol != col) {
        AddAscii(out, "\x1B[");
        AddNumber(out, row);
        AddAscii(out, ";");
        AddNumber(out, col);
        AddAscii(out, "H");
      }
      const uint8_t attribute = static_cast<uint8_t>(cell >> 8);
      if (c.DrawnAttribute != attribute) {
        AddAscii(out, (attribute & 0x80) ? "\x1B[0;5;" : "\x1B[0;");
        // The low three bits and bit 3 give the foreground, bits 4 to 6 the background, bit 7
        // blinking. Attribute 0x1E gives 6 to 3 plus 90 and 1 to 4 plus 40, so 0;93;44.
        AddNumber(out, kPcToAnsi[attribute & 7] + ((attribute & 8) ? 90 : 30));
        AddAscii(out, ";");
        AddNumber(out, kPcToAnsi[(attribute >> 4) & 7] + 40);
        AddAscii(out, "m");
        c.DrawnAttribute = attribute;
      }
      AddCell(out, static_cast<uint8_t>(cell & 0xFF));
      c.Drawn[row - 1][col - 1] = cell;
      drawnRow = row;
      // After column 80 the terminal's cursor may still wait at the edge, so 0, which matches no
      // column, forces an explicit position for the next cell.
      drawnCol = col < 80 ? col + 1 : 0;
    }
  }
  c.DrawnValid = true;
  AddAscii(out, "\x1B[");
  AddNumber(out, TheLocalScreen().Row);
  AddAscii(out, ";");
  AddNumber(out, TheLocalScreen().Col);
  AddAscii(out, "H");
  const int visible = TheLocalScreen().CursorVisible ? 1 : 0;
  if (c.DrawnCursorVisible != visible) AddAscii(out, visible ? "\x1B[?25h" : "\x1B[?25l");
  c.DrawnCursorVisible = visible;
  c.Changed = false;
  Send(out);
}

void SetRaw() {
  auto& c = Console;
  // Without processed input Ctrl-C arrives as a key, and without line input and echo keys come
  // singly and unseen. Window input delivers the size events that TakeInputRecords looks for.
  SetConsoleMode(c.In, ENABLE_EXTENDED_FLAGS | ENABLE_WINDOW_INPUT);
  SetConsoleMode(c.Out, c.SavedOutMode | ENABLE_PROCESSED_OUTPUT | ENABLE_VIRTUAL_TERMINAL_PROCESSING |
                            DISABLE_NEWLINE_AUTO_RETURN);
}

// The PC scan code of an extended key the door knows (F1..F10, the arrows,
// Home), by its virtual key: a console fed from a terminal may leave the
// scan code out. 0 for any other key.
uint8_t ExtendedScan(WORD virtualKey) {
  if (virtualKey >= VK_F1 && virtualKey <= VK_F10) return static_cast<uint8_t>(0x3B + virtualKey - VK_F1);
  switch (virtualKey) {
    case VK_HOME: return 0x47;
    case VK_UP: return 0x48;
    case VK_LEFT: return 0x4B;
    case VK_RIGHT: return 0x4D;
    case VK_DOWN: return 0x50;
    default: return 0;
  }
}

// Alt-X and Alt-N, by virtual key or by the letter typed with Alt.
uint8_t AltScan(const KEY_EVENT_RECORD& key) {
  const wchar_t ch = key.uChar.UnicodeChar;
  if (key.wVirtualKeyCode == 'X' || ch == L'x' || ch == L'X') return 0x2D;
  if (key.wVirtualKeyCode == 'N' || ch == L'n' || ch == L'N') return 0x31;
  return 0;
}

// Empties the console's record queue into Keys. The count is asked first because ReadConsoleInputW
// would block on an empty queue.
void TakeInputRecords() {
  auto& c = Console;
  DWORD waiting = 0;
  while (c.In != nullptr && GetNumberOfConsoleInputEvents(c.In, &waiting) && waiting > 0) {
    INPUT_RECORD record;
    DWORD got = 0;
    if (!ReadConsoleInputW(c.In, &record, 1, &got) || got == 0) return;
    // A resize may have disturbed what is shown, so the next DrawLocalTerminal sends every cell
    // even if none has changed.
    if (record.EventType == WINDOW_BUFFER_SIZE_EVENT) c.DrawnValid = false;
    if (record.EventType != KEY_EVENT || !record.Event.KeyEvent.bKeyDown) continue;
    const KEY_EVENT_RECORD& key = record.Event.KeyEvent;
    const bool alt = (key.dwControlKeyState & (LEFT_ALT_PRESSED | RIGHT_ALT_PRESSED)) != 0;
    // With Alt held only X and N become extended keys; another letter falls through to its plain
    // character, and Alt with a function key yields nothing.
    const uint8_t extended = alt ? AltScan(key) : ExtendedScan(key.wVirtualKeyCode);
    for (WORD i = 0; i < (key.wRepeatCount ? key.wRepeatCount : 1); ++i) {
      if (extended != 0) {
        // An extended key is two bytes, NUL and scan code: F1 is 0 and 0x3B, F10 is 0 and 0x44.
        // The counted constructor is needed because a "\0" literal would make an empty string.
        c.Keys.push_back(std::string(1, '\0') + static_cast<char>(extended));
      } else if (key.uChar.UnicodeChar != 0) {
        const char16_t ch = key.uChar.UnicodeChar;
        c.Keys.push_back(std::string(1, static_cast<char>(ch < 128 ? ch : Cp437FromUnicode(ch))));
      }
    }
  }
}

}  // namespace

// Null during the shell too, so that the waits leave its typing alone.
void* LocalKeyboardHandle() { return Console.Suspended ? nullptr : Console.In; }

void AttachLocalTerminal(bool useProgramTerminal) {
  auto& c = Console;
  if (!useProgramTerminal) {
    RestoreLocalTerminal();
    return;
  }
  HANDLE in = GetStdHandle(STD_INPUT_HANDLE), out = GetStdHandle(STD_OUTPUT_HANDLE);
  DWORD inMode = 0, outMode = 0;
  // Only a console of its own: redirected streams belong to the BBS.
  if (!GetConsoleMode(in, &inMode) || !GetConsoleMode(out, &outMode)) return;
  c.In = in;
  c.Out = out;
  // The modes are kept before SetRaw, which builds the output mode on the saved one.
  c.SavedInMode = inMode;
  c.SavedOutMode = outMode;
  SetRaw();
}

void SetLocalCharacterSet(CharacterSet set) {
  if (Console.Set == set) return;
  Console.Set = set;
  // The cells are the same but their characters may differ, so comparing with Drawn would miss
  // them.
  Console.DrawnValid = false;
  Console.Changed = true;
}

// Only marks the screen; several changes between two calls of DrawLocalTerminal thus go out
// together.
void RenderLocalScreen() { Console.Changed = true; }

void DrawLocalTerminal() {
  auto& c = Console;
  if (c.Out == nullptr || c.Suspended) return;
  // Clearing waits for the first drawing, so a program that ends before it leaves the window's
  // contents alone.
  if (!c.Started) {
    c.Started = true;
    c.DrawnValid = false;
    Send(u"\x1B[0m\x1B[2J");
  }
  if (c.Changed || !c.DrawnValid) DrawChanges();
}

std::string ReadLocalKey() {
  auto& c = Console;
  if (c.In == nullptr || c.Suspended) return "";
  if (c.Keys.empty()) TakeInputRecords();
  if (c.Keys.empty()) return "";
  std::string key = c.Keys.front();
  c.Keys.pop_front();
  return key;
}

void ConsoleBeep() {
  if (!Console.Suspended) Send(u"\a");
}

void SuspendLocalTerminal() {
  auto& c = Console;
  if (c.In == nullptr || c.Suspended) return;
  SetConsoleMode(c.In, c.SavedInMode);
  // Sent while virtual-terminal processing is still on; after the saved output mode returns, the
  // sequences might show as text.
  Send(u"\x1B[0m\x1B[2J\x1B[H\x1B[?25h");
  SetConsoleMode(c.Out, c.SavedOutMode);
  c.Suspended = true;
}

void ResumeLocalTerminal() {
  auto& c = Console;
  if (c.In == nullptr || !c.Suspended) return;
  c.Suspended = false;
  SetRaw();
  // Keys decoded before the shell started are dropped.
  c.Keys.clear();
  c.DrawnValid = false;
  c.Started = false;
  DrawLocalTerminal();
}

void RestoreLocalTerminal() {
  auto& c = Console;
  if (c.In == nullptr) return;
  if (c.Started && !c.Suspended) Send(u"\x1B[0m\x1B[?25h\x1B[25;1H\r\n");
  SetConsoleMode(c.In, c.SavedInMode);
  SetConsoleMode(c.Out, c.SavedOutMode);
  // Clearing the handles makes a second call return at once; the character set also goes back to
  // UTF-8.
  c = ConsoleState{};
}

}  // namespace klinkum
