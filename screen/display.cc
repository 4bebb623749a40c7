#include "dropfiles/caller_global.h"
#include "screen/display.h"

#include <algorithm>

#include "dropfiles/caller_record.h"
#include "platform/console.h"
#include "platform/serial.h"
#include "platform/text.h"
#include "screen/color_codes.h"
#include "screen/status_line.h"

namespace klinkum {

namespace {

constexpr char kEsc = '\x1b';

// The caller's cursor as the door last placed it.
int16_t Row = 1;  // 1..23
int16_t Col = 1;  // 1..80

}  // namespace

int16_t CursorRow() { return Row; }
int16_t CursorCol() { return Col; }

void SetCursorRecord(int16_t row, int16_t column) {
  Row = row;
  Col = column;
}

void ResetDisplay() { SetCursorRecord(1, 1); }

AnsiParts BuildAnsiColor(int16_t fg, int16_t bg) {
  if (!TheCaller().ColorOn) return {.fg = std::string(1, kEsc) + "[1;37;", .bg = "40m"};
  return AnsiColorParts(fg, bg);
}

void PrintText(const std::string& text, const PrintOptions& options) {
  // A caller without ANSI cannot be placed: a text for another row, or a
  // centred one, starts a line of its own instead of running on after the
  // last one.
  const bool ownLine = (options.row != 0 && options.row != Row) || options.centre;
  if (ownLine && !text.empty() && !TheCaller().AnsiOn && Col > 1) NewLines(1);
  if (options.row != 0) Row = options.row;
  if (options.column != 0) Col = options.column;

  const TextForms forms = ExpandColorCodes(
      text, {.fg = options.fg, .bg = options.bg, .blink = options.blink, .codes = options.codes});
  const int plainLength = static_cast<int>(forms.Plain.size());

  Row = std::clamp<int16_t>(Row, 1, 23);
  Col = std::clamp<int16_t>(Col, 1, 80);
  if (options.centre && plainLength < 81) {
    const int gap = 80 - plainLength;
    Col = static_cast<int16_t>(gap > 1 ? gap / 2 : 1);
  }

  std::string stream;
  if (TheCaller().AnsiOn) {
    stream = std::string(1, kEsc) + "[" + std::to_string(Row) + ";" + std::to_string(Col) + "f" +
             (TheCaller().ColorOn ? forms.Coloured : forms.Plain) + kEsc + "[0m";
  } else {
    stream = forms.Plain;
  }

  if (TheCaller().DisplayOn) {
    ConsoleSetCursor(Row, Col);
    ConsoleWrite(stream);
  }
  if (!TheCaller().LocalMode) {
    if (options.beep) stream += '\a';
    SendString(stream);
  }

  Col = static_cast<int16_t>(std::min(80, Col + plainLength));
  if (options.newLine) NewLines(1);
  ConsoleSetColor(15, 0);
}

void PrintLineAsIs(const std::string& bytes) {
  if (TheCaller().DisplayOn) ConsoleWrite(bytes);
  if (!TheCaller().LocalMode) SendString(bytes);
  NewLines(1);
}

void PlaceCursor(int16_t row, int16_t column, const PlaceOptions& options) {
  PrintText(std::string(), {.fg = options.fg, .bg = options.bg, .row = row, .column = column});
}

void NewLines(int16_t count) {
  if (count < 1) return;
  for (int16_t i = 0; i < count; ++i) {
    if (!TheCaller().LocalMode) SendString(kCrLf);
    if (TheCaller().DisplayOn) ConsoleWrite("\r\n");
    ++Row;
    if (Row > 23) {
      Row = 23;
      if (!TheCaller().LocalMode) SendString(kCrLf);
    }
  }
  Col = 1;
}

int16_t ClearScreen(int16_t background) {
  Row = 1;
  Col = 1;
  int16_t colour = background;
  if (colour >= 8 && colour <= 15) {
    colour = static_cast<int16_t>(colour - 8);
  } else if (colour >= 16 && colour <= 23) {
    colour = static_cast<int16_t>(colour - 16);
  } else if (colour >= 24 && colour <= 31) {
    colour = static_cast<int16_t>(colour - 24);
  } else if (colour > 31) {
    colour = 0;
  }

  const AnsiParts parts = BuildAnsiColor(15, colour);
  const std::string sequence = parts.fg + parts.bg + kEsc + "[2J";

  if (!TheCaller().LocalMode) SendString(TheCaller().AnsiOn ? sequence : std::string("\f"));
  if (TheCaller().DisplayOn) {
    ConsoleSetCursor(1, 1);
    if (TheCaller().AnsiOn) {
      ConsoleWrite(sequence + "\r\n");
    } else {
      // A plain terminal clears on the form feed in its own colours.
      ConsoleSetColor(15, 0);
      ConsoleClear();
    }
    UpdateStatusLine();
    // The status line may be switched off; the local cursor still follows.
    ConsoleSetCursor(Row, Col);
  }
  return colour;
}

}  // namespace klinkum
