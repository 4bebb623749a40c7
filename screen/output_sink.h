// The one road to the caller's line and the sysop's local screen.
//
// The module keeps the caller's cursor as the door last placed it (row
// 1..23, column 1..80) and decides in one place which screens a write
// reaches: the caller's unless the call is local, the local one while it
// shows the call. A text's bytes are laid out as data first; the caller's
// character set is applied to them on the way out.
#pragma once

#include <cstdint>
#include <string>

#include "platform/charset.h"
#include "screen/color_codes.h"  // TextForms

namespace klinkum {

struct Cursor {
  int16_t row = 1;
  int16_t column = 1;
};

// What the caller's terminal is sent.
struct CallerTerminal {
  bool ansi = false;
  bool colour = false;
};

// Where a text goes: 0 keeps the cursor's row or column.
struct Placement {
  int16_t row = 0;
  int16_t column = 0;
  bool centre = false;  // on the 80-column row
};

/// True when `text` must start a line of its own before it is laid out: a
/// caller without ANSI cannot be placed, so a text for another row, or a
/// centred one, does not run on after the last one.
bool StartsOwnLine(const std::string& text, const Placement& place, Cursor cursor,
                   CallerTerminal terminal);

struct LaidOut {
  Cursor at;           // where the text starts, on the local screen too
  std::string stream;  // for both screens: placed and coloured for an ANSI caller
  Cursor after;        // the cursor after the text
};

/// Lays out `forms` at `place` from `cursor` for `terminal`.
LaidOut LayOutText(const TextForms& forms, const Placement& place, Cursor cursor,
                   CallerTerminal terminal);

/// `count` line breaks from `cursor` as the caller is sent them (one more
/// for each break that scrolls the last row), and the cursor after them.
struct Breaks {
  std::string stream;
  Cursor after;
};
Breaks LayOutLineBreaks(int16_t count, Cursor cursor);

// Which screens a write reaches now.
struct Screens {
  bool caller = false;
  bool local = false;
};
Screens ScreensNow();

/// Sends `bytes` to the caller, when there is one on the line.
void ToCaller(const std::string& bytes);
/// Sends `bytes` to whatever is on the open line, a call or not: the
/// terminal probes ask the far end even for the door's check.
void ToLine(const std::string& bytes);
/// Writes `bytes` to the local screen, when it shows the call.
void ToLocal(const std::string& bytes);
/// The same at (row, column) of the local screen.
void ToLocalAt(Cursor at, const std::string& bytes);

/// The character set the caller is sent and read in.
void SetCallerCharset(CharacterSet set);
CharacterSet CallerCharset();

/// The door's record of the caller's cursor.
int16_t CursorRow();
int16_t CursorCol();
/// Moves the record only; nothing is sent or drawn.
void SetCursorRecord(int16_t row, int16_t column);

}  // namespace klinkum
