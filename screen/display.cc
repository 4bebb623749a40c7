#include "screen/display.h"

#include <algorithm>

#include "door/door_globals.h"
#include "dropfiles/caller_record.h"
#include "platform/console.h"
#include "platform/serial.h"
#include "screen/color_codes.h"
#include "screen/status_line.h"
#include "platform/text.h"

namespace {

constexpr char kEsc = '\x1b';

void ConvertCase(std::string& text, int16_t caseConversion) {
  // Letters A..Z only: the code page's accented letters keep their case.
  for (char& c : text) {
    if (caseConversion == 1 && c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    if (caseConversion == -1 && c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
}

}  // namespace

void BuildAnsiColor(int16_t fg, int16_t bg, std::string& fgPart, std::string& bgPart) {
  if (Caller.ColorOn == 0) {
    fgPart = std::string(1, kEsc) + "[1;37;";
    bgPart = "40m";
    return;
  }
  AnsiColorParts(fg, bg, fgPart, bgPart);
}

void PrintText(std::string& text, int16_t fg, int16_t bg, int16_t blink, int16_t beep,
               int16_t row, int16_t column, int16_t newLine, int16_t centre,
               int16_t caseConversion, int16_t codes) {
  if (row != 0) Door.CursorRow = row;
  if (column != 0) Door.CursorCol = column;
  ConvertCase(text, caseConversion);

  const TextForms forms = ExpandColorCodes(text, fg, bg, blink, codes, Door.LiteralOutput);
  const int plainLength = static_cast<int>(forms.Plain.size());

  Door.CursorRow = std::clamp<int16_t>(Door.CursorRow, 1, 23);
  Door.CursorCol = std::clamp<int16_t>(Door.CursorCol, 1, 80);
  if (centre == 1 && plainLength < 81) {
    const int gap = 80 - plainLength;
    Door.CursorCol = static_cast<int16_t>(gap > 1 ? gap / 2 : 1);
  }

  std::string stream;
  if (Caller.AnsiOn == -1) {
    stream = std::string(1, kEsc) + "[" + std::to_string(Door.CursorRow) + ";" +
             std::to_string(Door.CursorCol) + "f" +
             (Caller.ColorOn == -1 ? forms.Coloured : forms.Plain) + kEsc + "[0m";
  } else {
    stream = forms.Plain;
  }

  if (Caller.DisplayOn == -1) {
    ConsoleSetCursor(Door.CursorRow, Door.CursorCol);
    ConsoleWrite(stream);
  }
  if (Caller.LocalMode == 0) {
    if (beep != 0) stream += '\a';
    SendString(stream);
  }

  Door.CursorCol = static_cast<int16_t>(std::min(80, Door.CursorCol + plainLength));
  if (newLine != 0) NewLines(1);
  ConsoleSetColor(15, 0);
  Door.LiteralOutput = 0;
}

void PrintText(const std::string& text, int16_t fg, int16_t bg, int16_t blink, int16_t beep,
               int16_t row, int16_t column, int16_t newLine, int16_t centre,
               int16_t caseConversion, int16_t codes) {
  std::string copy = text;
  PrintText(copy, fg, bg, blink, beep, row, column, newLine, centre, caseConversion, codes);
}

void NewLines(int16_t count) {
  if (count < 1) return;
  for (int16_t i = 0; i < count; ++i) {
    if (Caller.LocalMode == 0) SendString(kCrLf);
    if (Caller.DisplayOn == -1) ConsoleWrite("\r\n");
    ++Door.CursorRow;
    if (Door.CursorRow > 23) {
      Door.CursorRow = 23;
      if (Door.InputAnswer != "\r" && Caller.LocalMode == 0) SendString(kCrLf);
    }
  }
  Door.CursorCol = 1;
}

void ClearScreen(int16_t& colour) {
  Door.CursorRow = 1;
  Door.CursorCol = 1;
  if (colour >= 8 && colour <= 15) {
    colour = static_cast<int16_t>(colour - 8);
  } else if (colour >= 16 && colour <= 23) {
    colour = static_cast<int16_t>(colour - 16);
  } else if (colour >= 24 && colour <= 31) {
    colour = static_cast<int16_t>(colour - 24);
  } else if (colour > 31) {
    colour = 0;
  }

  std::string fgPart, bgPart;
  BuildAnsiColor(15, colour, fgPart, bgPart);
  const std::string sequence = fgPart + bgPart + kEsc + "[2J";

  if (Caller.LocalMode == 0) SendString(Caller.AnsiOn == -1 ? sequence : std::string("\f"));
  if (Caller.DisplayOn == -1) {
    ConsoleSetCursor(1, 1);
    if (Caller.AnsiOn == -1) {
      ConsoleWrite(sequence + "\r\n");
    } else {
      // A plain terminal clears on the form feed in its own colours.
      ConsoleSetColor(15, 0);
      ConsoleClear();
    }
    UpdateStatusLine();
    // The status line may be switched off; the local cursor still follows.
    ConsoleSetCursor(Door.CursorRow, Door.CursorCol);
  }
}

void ClearScreen(int16_t&& colour) {
  int16_t& named = colour;
  ClearScreen(named);
}
