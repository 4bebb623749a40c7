#include "dropfiles/caller_global.h"
#include "screen/status_line.h"

#include <string>

#include "dropfiles/call_time.h"
#include "dropfiles/caller_record.h"
#include "platform/bios.h"
#include "platform/clock.h"
#include "platform/console.h"
#include "platform/text.h"
#include "screen/display.h"
#include "screen/output_sink.h"

namespace klinkum {

namespace {

MinutesCounter Counter = nullptr;  // the door's time module, once it is there
bool HelpBarUp = false;      // the help bar is shown in place of the status line
bool StatusLineOff = false;  // neither status line nor help bar is drawn
bool ShellOffered = true;    // F5 opens a shell

// Rows 24 and 25 are drawn cell by cell: the help bar's arrow glyphs
// include character 27, which teletype output would take for an escape.
int16_t Attribute(int16_t fg, int16_t bg) { return MakeAttribute(fg, bg); }

int16_t BarColor() { return Attribute(0, 7); }

// Writes `text` from `column` on, cut at column 80; returns the column after it.
int PutText(int16_t row, int column, const std::string& text, int16_t attribute) {
  for (char c : text) {
    if (column >= 1 && column <= 80) {
      ConsolePutCell(row, static_cast<int16_t>(column), static_cast<uint8_t>(c),
                     static_cast<uint8_t>(attribute));
    }
    ++column;
  }
  return column;
}

std::string RightAligned(int value, size_t width) {
  std::string digits = std::to_string(value);
  return digits.size() < width ? std::string(width - digits.size(), ' ') + digits : digits;
}

std::string WithThousands(int value) {
  std::string digits = std::to_string(value);
  if (value > 999) digits.insert(digits.size() - 3, ",");
  return digits;
}

std::string TimesOnText(int16_t timesOn) {
  if (timesOn > 999) return WithThousands(timesOn);
  if (timesOn > 9) return std::to_string(timesOn);
  return (timesOn >= 0 ? " " : "") + std::to_string(timesOn) + " ";
}

// Minutes above 999 take one column more to the left.
void PutMinutes(int16_t row, int16_t minutes) {
  if (minutes > 999) {
    PutText(row, 70, RightAligned(minutes, 4), BarColor());
  } else {
    PutText(row, 71, RightAligned(minutes, 3), BarColor());
  }
}

void BeginBottomRows() {
  ConsoleShowCursor(false);
  ConsoleSetWindow(1, 25);
  for (int16_t row = 24; row <= 25; ++row) PutText(row, 1, std::string(80, ' '), BarColor());
}

// A one-digit node gets a red blank beside it so the field is two columns.
int PutNodeNumber() {
  std::string node = std::to_string(TheCaller().NodeNumber);
  if (TheCaller().NodeNumber < 10) node += ' ';
  return PutText(24, 1, node, Attribute(14, 4));
}

void EndBottomRows() {
  ConsoleSetWindow(1, 23);
  ConsoleSetColor(15, 0);
  ConsoleSetCursor(CursorRow(), CursorCol());
  ConsoleShowCursor(true);
}

CallMinutes CountMinutes(const std::string& now) {
  return Counter ? Counter(now) : CallMinutesAt(TheCaller(), MinuteOfDay(now));
}

void DrawStatusLine(const std::string& now, const CallMinutes& minutes) {
  BeginBottomRows();
  HelpBarUp = false;
  const int16_t bar = BarColor();

  int column = PutNodeNumber();
  const bool corrected = !TheCaller().LocalMode && TheCaller().ErrorCorrected;
  column = PutText(24, column, "(" + TheCaller().BaudRate + (corrected ? "E" : "") + ") " + TheCaller().UserName, bar);

  const std::string title = TheCaller().DoorName + TheCaller().DoorVersion;
  int titleColumn = (79 - static_cast<int>(title.size())) / 2;
  if (titleColumn < 1) titleColumn = 1;
  if (column > titleColumn) titleColumn = column + 2;
  PutText(24, titleColumn, title, bar);

  PutMinutes(24, minutes.used);
  if (TheCaller().DropFileType == DropFileKind::kPcboardSys || TheCaller().DropFileType == DropFileKind::kUsersSys) {
    const std::string flag = TheCaller().SysopNextFlag.empty() ? " " : TheCaller().SysopNextFlag.substr(0, 1);
    PutText(24, 74, flag, Attribute(16, 7));
  }
  PutText(24, 75, TheCaller().LogonTime, bar);

  PutText(25, 1, TheCaller().AnsiOn ? "G" : "A", bar);
  PutText(25, 3, "(" + TheCaller().LastCallDate + ")  ", bar);
  // The field between the parentheses has room for one character beside a
  // five-digit level; it has always read 0 and sysops know it so.
  PutText(25, 15, "Sec(0)=" + std::to_string(TheCaller().SecurityLevel), bar);
  PutText(25, 27,
          "Times On=" + TimesOnText(TheCaller().TimesOn) + "  Up:Dn=" + std::to_string(TheCaller().Uploads) +
              ":" + std::to_string(TheCaller().Downloads),
          bar);
  PutText(25, 60, "HOME=Help", bar);
  PutMinutes(25, minutes.left);
  PutText(25, 75, now.substr(0, 5), bar);
  EndBottomRows();
}

void DrawHelpBar() {
  BeginBottomRows();
  const int16_t bar = BarColor();
  const int column = PutNodeNumber();
  if (TheCaller().DropFileType == DropFileKind::kPcboardSys || TheCaller().DropFileType == DropFileKind::kUsersSys) {
    PutText(24, column,
            "ALT-N = NEXT   ALT-X = DOS    \x18 = Time+   \x19 = Time-   \x1a = Level+   \x1b = Level-",
            bar);
  } else {
    PutText(24, column,
            " \x18 = Add Time     \x19 = Subtract Time     \x1a = Add Level     \x1b = Subtract Level ",
            bar);
  }
  PutText(25, 1, "  F3=Print[ ]  F4=Page[ ]  F5=Shell  F7=Alarm[ ]  F8=Dump  F9=Display  F10=Chat", bar);
  // The blank before F7 has room for the option's longer name.
  if (!ShellOffered) PutText(25, 28, "F5=/SHELL", bar);
  PutText(25, 12, TheCaller().PrinterOn ? "Y" : "N", bar);
  PutText(25, 24, TheCaller().PageBell ? "Y" : "N", bar);
  PutText(25, 47, TheCaller().CallerAlarm ? "Y" : "N", bar);
  EndBottomRows();
}

}  // namespace

void UpdateStatusLine() {
  const std::string now = TimeText();
  const CallMinutes minutes = CountMinutes(now);
  if (ScreensNow().local && !StatusLineOff) DrawStatusLine(now, minutes);
}

void SetMinutesCounter(MinutesCounter counter) { Counter = counter; }

void ToggleHelpBar() {
  if (!HelpBarUp) {
    HelpBarUp = true;
    if (ScreensNow().local && !StatusLineOff) DrawHelpBar();
  } else {
    HelpBarUp = false;
    if (ScreensNow().local) UpdateStatusLine();
  }
}

bool HelpBarShown() { return HelpBarUp; }

void ForgetHelpBar() { HelpBarUp = false; }

void OfferShellKey(bool offered) { ShellOffered = offered; }

void SetStatusLineOff(bool off) { StatusLineOff = off; }


void ResetStatusLine() {
  Counter = nullptr;
  HelpBarUp = false;
  StatusLineOff = false;
  ShellOffered = true;
}

}  // namespace klinkum
