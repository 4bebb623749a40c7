/*
 * Works out where text lands and which bytes take it there, then passes bytes to the caller's line
 * or the local console. The layout functions are pure: they take a cursor and return the stream
 * with the cursor after it, and the calling code must store that through SetCursorRecord. The
 * senders check the current flags on each call and leave the record alone.
 */
#include "dropfiles/caller_global.h"
#include "screen/output_sink.h"

#include <algorithm>

#include "dropfiles/caller_record.h"
#include "platform/console.h"
#include "platform/serial.h"
#include "platform/text.h"

namespace klinkum {

namespace {

constexpr char kEsc = '\x1b';

// The caller's cursor as the door last placed it.
Cursor Caller;

}  // namespace

bool StartsOwnLine(const std::string& text, const Placement& place, Cursor cursor,
                   CallerTerminal terminal) {
  // A plain caller cannot be moved to another row, so a break stands in for the move; row 0 or the
  // current row needs none.
  const bool ownLine = (place.row != 0 && place.row != cursor.row) || place.centre;
  return ownLine && !text.empty() && !terminal.ansi && cursor.column > 1;
}

LaidOut LayOutText(const TextForms& forms, const Placement& place, Cursor cursor,
                   CallerTerminal terminal) {
  Cursor at = cursor;
  if (place.row != 0) at.row = place.row;
  if (place.column != 0) at.column = place.column;
  const int plainLength = static_cast<int>(forms.Plain.size());
  // Clamping follows the zero substitution, so row 30 becomes 23 and column -5 becomes 1.
  at.row = std::clamp<int16_t>(at.row, 1, 23);
  at.column = std::clamp<int16_t>(at.column, 1, 80);
  if (place.centre && plainLength < 81) {
    // A text of 79 or 80 characters leaves a gap of 1 or 0 and starts in column 1; a longer one
    // keeps its placed column.
    const int gap = 80 - plainLength;
    at.column = static_cast<int16_t>(gap > 1 ? gap / 2 : 1);
  }

  LaidOut out{.at = at, .after = at};
  if (terminal.ansi) {
    out.stream = std::string(1, kEsc) + "[" + std::to_string(at.row) + ";" + std::to_string(at.column) +
                 "f" + (terminal.colour ? forms.Coloured : forms.Plain) + kEsc + "[0m";
  } else {
    out.stream = forms.Plain;
  }
  // Counts the plain form, since colour sequences do not move the cursor; 75 characters from
  // column 10 stop at 80.
  out.after.column = static_cast<int16_t>(std::min(80, at.column + plainLength));
  return out;
}

Breaks LayOutLineBreaks(int16_t count, Cursor cursor) {
  Breaks out{.after = cursor};
  if (count < 1) return out;
  for (int16_t i = 0; i < count; ++i) {
    out.stream += kCrLf;
    if (++out.after.row > 23) {
      out.after.row = 23;
      out.stream += kCrLf;
    }
  }
  out.after.column = 1;
  return out;
}

Screens ScreensNow() { return {.caller = !TheCaller().LocalMode, .local = TheCaller().DisplayOn}; }

void ToCaller(const std::string& bytes) {
  if (ScreensNow().caller) SendString(bytes);
}

// Unlike ToCaller, this sends in local mode too.
void ToLine(const std::string& bytes) { SendString(bytes); }

void ToLocal(const std::string& bytes) {
  if (ScreensNow().local) ConsoleWrite(bytes);
}

void ToLocalAt(Cursor at, const std::string& bytes) {
  if (!ScreensNow().local) return;
  ConsoleSetCursor(at.row, at.column);
  ConsoleWrite(bytes);
}

void SetCallerCharset(CharacterSet set) { SetLineCharacterSet(set); }
CharacterSet CallerCharset() { return LineCharacterSet(); }

int16_t CursorRow() { return Caller.row; }
int16_t CursorCol() { return Caller.column; }

void SetCursorRecord(int16_t row, int16_t column) { Caller = {.row = row, .column = column}; }

}  // namespace klinkum
