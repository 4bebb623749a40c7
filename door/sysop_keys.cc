// The sysop's keys. AskInput hands every local key here as its key code;
// keys not listed do nothing. Chat and shell save the local screen and
// repaint it on both sides afterwards.
#include "door/sysop_keys.h"

#include <string>

#include "door/ask_input.h"
#include "door/door_globals.h"
#include "door/end_call.h"
#include "door/time_limits.h"
#include "dropfiles/caller_global.h"
#include "dropfiles/caller_record.h"
#include "platform/bios.h"
#include "platform/clock.h"
#include "platform/console.h"
#include "platform/system.h"
#include "platform/text.h"
#include "screen/display.h"
#include "screen/door_log.h"
#include "screen/output_sink.h"
#include "screen/status_line.h"

namespace klinkum {

namespace {

constexpr int16_t kUp = 0x4800;
constexpr int16_t kDown = 0x5000;
constexpr int16_t kLeft = 0x4B00;
constexpr int16_t kRight = 0x4D00;
constexpr int16_t kHome = 0x4700;
constexpr int16_t kF3 = 0x3D00;
constexpr int16_t kF4 = 0x3E00;
constexpr int16_t kF5 = 0x3F00;
constexpr int16_t kF7 = 0x4100;
constexpr int16_t kF8 = 0x4200;
constexpr int16_t kF9 = 0x4300;
constexpr int16_t kF10 = 0x4400;
constexpr int16_t kAltX = 0x2D00;
constexpr int16_t kAltN = 0x3100;
constexpr int16_t kEsc = 27;

void Toggle(bool& flag) { flag = !flag; }

// What the sysop changes in the caller record during the call, each field
// in one place.
void SetLocalDisplay(bool on) { TheCaller().DisplayOn = on; }

// The caller's minutes: the sysop's adjustment counts the other way.
void AddMinutes(int minutes) {
  TheCaller().TimeAdjust = static_cast<int16_t>(TheCaller().TimeAdjust - minutes);
}

void AddLevels(int32_t levels) { TheCaller().SecurityLevel += levels; }

// F3, F4 and F7 always leave the help bar up, with the new marks.
void ShowHelpBar() {
  ForgetHelpBar();
  ToggleHelpBar();
}

// PCBoard's next-caller flag: `mark`, or back to none when it was `mark`.
void ToggleNextFlag(const char* mark) {
  if (TheCaller().DropFileType != DropFileKind::kPcboardSys && TheCaller().DropFileType != DropFileKind::kUsersSys) return;
  TheCaller().SysopNextFlag = TheCaller().SysopNextFlag == mark ? " " : mark;
  if (ScreensNow().local) UpdateStatusLine();
}

void BlankStatusRows() {
  for (int16_t row = 24; row <= 25; ++row)
    for (int16_t col = 1; col <= 80; ++col) ConsolePutCell(row, col, ' ', 0x70);
}

void ToggleLocalDisplay() {
  if (ScreensNow().local) {
    SetLocalDisplay(false);
    ConsoleSetWindow(1, 25);
    ConsoleSetColor(7, 0);
    ConsoleSetCursor(1, 1);
    ConsoleShowCursor(false);
    ConsoleClear();
    return;
  }
  SetLocalDisplay(true);
  ConsoleSetWindow(1, 25);
  ConsoleSetCursor(24, 1);
  ConsoleShowCursor(true);
  ConsoleSetColor(0, 7);
  BlankStatusRows();
  ConsoleSetColor(7, 0);
  ConsoleSetWindow(1, 23);
  ConsoleSetCursor(1, 1);
  ConsoleShowCursor(true);
  UpdateStatusLine();
}

// What only the sysop may do: change the caller's time (a chat gives its
// minutes back) or level, end the call, set the BBS's exit flags, shell.
bool SysopOnly(int16_t key) {
  switch (key) {
    case kUp: case kDown: case kLeft: case kRight: case kF5: case kF8: case kF10: case kAltX:
    case kAltN:
      return true;
    default:
      return false;
  }
}

// Both cursors back where the interrupted prompt left them.
void RestorePosition(int16_t row, int16_t col) { PlaceCursor(row, col); }

}  // namespace

bool SysopMayShell() {
  return !TheDoor().CallerAtKeyboard && (TheDoor().LocalGame || TheDoor().ShellWanted);
}

bool SysopKeys(int16_t key) {
  // In a local call from a drop file the keyboard is the caller's.
  if (TheDoor().CallerAtKeyboard && SysopOnly(key)) return false;
  switch (key) {
    case kUp: AddMinutes(5); UpdateStatusLine(); break;
    case kDown: AddMinutes(-5); UpdateStatusLine(); break;
    case kLeft: AddLevels(-1); UpdateStatusLine(); break;
    case kRight: AddLevels(1); UpdateStatusLine(); break;
    case kHome: ToggleHelpBar(); break;
    case kF3: Toggle(TheCaller().PrinterOn); ShowHelpBar(); break;
    case kF4: Toggle(TheCaller().PageBell); ShowHelpBar(); break;
    case kF7: Toggle(TheCaller().CallerAlarm); ShowHelpBar(); break;
    case kF5: if (SysopMayShell()) SysopShell(); break;
    case kF8: NoteCallOutcome("sysop dropped the caller"); EndCall("Y");
    case kF9: ToggleLocalDisplay(); break;
    case kF10: if (!TheDoor().ChatActive) SysopChat(); break;
    case kAltX: ToggleNextFlag("X"); break;
    case kAltN: ToggleNextFlag("N"); break;
    case kEsc: return TheDoor().ChatActive;
    default: break;
  }
  return false;
}

void SysopShell() {
  ScreenImage image{};
  SaveScreen(image);
  const int16_t row = CursorRow(), col = CursorCol();

  NewLines(1);
  PrintText("Sysop has exited to DOS ...", {.fg = kLightRed, .newLine = true});
  NewLines(1);

  ConsoleSetWindow(1, 25);
  ConsoleClear();
  RunShell();
  ConsoleClear();
  ConsoleSetWindow(1, 23);
  // Time in the shell is not the caller's idle time.
  RestartIdleTime(SecondsSinceMidnight());

  ClearScreen();
  NewLines(2);
  PrintText("I'm back. Thanks for waiting!", {.fg = kLightCyan, .newLine = true, .centre = true});
  PressEnter();

  RepaintScreen(image);
  RestorePosition(row, col);
}

void SysopChat() {
  const bool displayBefore = TheCaller().DisplayOn;
  SetLocalDisplay(true);
  ScreenImage image{};
  SaveScreen(image);
  const int16_t row = CursorRow(), col = CursorCol();

  ClearScreen();
  PrintText("Sysop CHAT active at " + TimeText().substr(0, 5), {.newLine = true});
  const int16_t start = MinuteOfDayNow();

  TheDoor().ChatActive = true;
  SetCursorRecord(3, 1);
  for (bool left = false;;) {
    ConsoleSetCursor(CursorRow(), CursorCol());
    if (left) break;
    left = AskInput("", {.echoFg = kLightGreen, .endAtMax = true, .promptFg = kLightCyan}) ==
           kEscText;
  }

  NewLines(2);
  PrintText("Sysop CHAT ended at " + TimeText().substr(0, 5), {.newLine = true});
  int16_t minutes = static_cast<int16_t>(MinuteOfDayNow() - start);
  if (minutes < 0) minutes += 1440;
  // The chat's time is given back to the caller.
  AddMinutes(minutes);
  UpdateStatusLine();

  TheDoor().ChatActive = false;
  SetLocalDisplay(displayBefore);
  if (!ScreensNow().local) {
    ConsoleSetColor(7, 0);
    ConsoleSetWindow(1, 25);
    ConsoleClear();
  }

  PressEnter();
  RepaintScreen(image);
  RestorePosition(row, col);
}

void RepaintScreen(const ScreenImage& image) {
  ClearScreen();
  std::string run;
  auto [runFg, runBg] = SplitAttribute(image[0] >> 8);
  bool runBlink = false;
  if (runFg > 15) runFg -= 16;

  for (int i = 0; i < 1840; ++i) {
    auto [fg, bg] = SplitAttribute(image[i] >> 8);
    const bool blink = fg > 15;
    if (blink) fg -= 16;
    const char character = static_cast<char>(image[i] & 0xFF);
    if (fg == runFg && bg == runBg && blink == runBlink) {
      run += character;
    } else {
      PrintText(run, {.fg = runFg, .bg = runBg, .blink = runBlink});
      PrintText(std::string(1, character), {.fg = fg, .bg = bg, .blink = blink});
      run.clear();
    }
    runFg = fg;
    runBg = bg;
    runBlink = blink;
    if (i % 80 == 79) {
      const int16_t row = static_cast<int16_t>(i / 80 + 1);
      PrintText(run, {.fg = runFg, .bg = runBg, .blink = runBlink, .newLine = row < 23});
      run.clear();
    }
  }
}

}  // namespace klinkum
