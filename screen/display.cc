/*
 * Turns print, line-break and clear requests into byte streams for the caller and the local
 * console. PrintText expands the markup, has the output sink lay it out from the recorded cursor,
 * sends that one stream to both sides and then stores the cursor the layout predicts. The caller's
 * real cursor is not read back, so later output relies on the record being up to date.
 */
#include "dropfiles/caller_global.h"
#include "screen/display.h"

#include <algorithm>

#include "dropfiles/caller_record.h"
#include "platform/console.h"
#include "platform/text.h"
#include "screen/color_codes.h"
#include "screen/output_sink.h"
#include "screen/status_line.h"

namespace klinkum {

namespace {

constexpr char kEsc = '\x1b';

CallerTerminal Terminal() { return {.ansi = TheCaller().AnsiOn, .colour = TheCaller().ColorOn}; }

Cursor Here() { return {.row = CursorRow(), .column = CursorCol()}; }

void MoveTo(Cursor cursor) { SetCursorRecord(cursor.row, cursor.column); }

}  // namespace

void ResetDisplay() { SetCursorRecord(1, 1); }

AnsiParts BuildAnsiColor(int16_t fg, int16_t bg) {
  if (!TheCaller().ColorOn) return {.fg = std::string(1, kEsc) + "[1;37;", .bg = "40m"};
  return AnsiColorParts(fg, bg);
}

void PrintText(const std::string& text, const PrintOptions& options) {
  const Placement place = {.row = options.row, .column = options.column, .centre = options.centre};
  // The break must precede the layout, because it moves the record that Here() reads again below:
  // centred "mid" after "top" on row 1 lands on row 2.
  if (StartsOwnLine(text, place, Here(), Terminal())) NewLines(1);

  const TextForms forms = ExpandColorCodes(
      text, {.fg = options.fg, .bg = options.bg, .blink = options.blink, .codes = options.codes});
  const LaidOut laid = LayOutText(forms, place, Here(), Terminal());
  MoveTo(laid.at);
  ToLocalAt(laid.at, laid.stream);
  ToCaller(options.beep ? laid.stream + '\a' : laid.stream);

  MoveTo(laid.after);
  if (options.newLine) NewLines(1);
  ConsoleSetColor(15, 0);
}

void PrintLineAsIs(const std::string& bytes) {
  ToLocal(bytes);
  ToCaller(bytes);
  NewLines(1);
}

void PlaceCursor(int16_t row, int16_t column, const PlaceOptions& options) {
  PrintText(std::string(), {.fg = options.fg, .bg = options.bg, .row = row, .column = column});
}

void NewLines(int16_t count) {
  if (count < 1) return;
  const Breaks breaks = LayOutLineBreaks(count, Here());
  ToCaller(breaks.stream);
  // The local window scrolls with a single break at row 23, so it gets exactly `count`, without
  // the extra ones in the caller's stream.
  for (int16_t i = 0; i < count; ++i) ToLocal("\r\n");
  MoveTo(breaks.after);
}

int16_t ClearScreen(int16_t background) {
  SetCursorRecord(1, 1);
  int16_t colour = background;
  // Higher numbers fold onto the eight backgrounds: 12, 20 and 28 all become 4, and anything above
  // 31 becomes black.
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
  // The colour goes before the erase, which fills the screen with the background then in force.
  const std::string sequence = parts.fg + parts.bg + kEsc + "[2J";

  ToCaller(TheCaller().AnsiOn ? sequence : std::string("\f"));
  if (ScreensNow().local) {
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
    ConsoleSetCursor(CursorRow(), CursorCol());
  }
  return colour;
}

}  // namespace klinkum
