#include "dropfiles/caller_global.h"
#include "screen/line_clear.h"

#include <string>

#include "dropfiles/caller_record.h"
#include "platform/console.h"
#include "screen/output_sink.h"
#include "screen/display.h"

namespace klinkum {

namespace {

// Both routines: draw `erase` locally from `localColumn`, position the
// caller's cursor at (row, callerColumn) and send it there, then put both
// cursors where the door's record says. A caller without ANSI gets nothing:
// the sequences would show as text and the positioning is not there to undo
// the blanks' cursor movement.
void EraseOnBothScreens(int16_t row, int16_t column, int16_t bg, const std::string& erase,
                        int16_t localColumn, int16_t callerColumn) {
  if (row < 1 || row > 23 || column < 1 || column > 80) return;
  const AnsiParts parts = BuildAnsiColor(15, bg);
  const std::string text = parts.fg + parts.bg + erase;

  // No line break after it: on row 23 one would scroll the local window.
  ToLocalAt({.row = row, .column = localColumn}, text);
  if (ScreensNow().caller && TheCaller().AnsiOn) {
    PlaceCursor(row, callerColumn, {.fg = kBlack});
    ToCaller(text);
  }
  PlaceCursor(CursorRow(), CursorCol(), {.fg = kBlack});
  ConsoleSetCursor(CursorRow(), CursorCol());
}

}  // namespace

void ClearLineStart(int16_t row, int16_t column, int16_t bg) {
  EraseOnBothScreens(row, column, bg, std::string(column > 0 ? column : 0, ' '), 1, 1);
}

void ClearToEol(int16_t row, int16_t column, int16_t bg) {
  EraseOnBothScreens(row, column, bg, "\x1b[0K", column, column);
}

}  // namespace klinkum
