// The virtual local screen behind console.h, shared by the real console
// (which draws it on the program's terminal) and the in-memory one (which
// tests read).
#pragma once

#include <cstdint>
#include <string>

namespace klinkum {

struct LocalScreenState {
  uint16_t Cells[25][80];     // [row-1][col-1]: character low byte, attribute high byte
  int16_t Row = 1;            // cursor, 1..25
  int16_t Col = 1;            // cursor, 1..80
  bool CursorVisible = true;
  int16_t WindowTop = 1;      // scrolling window
  int16_t WindowBottom = 23;
  uint8_t Attribute = 0x0F;   // current colour: bright white on black
  std::string Pending;        // an escape sequence not yet complete
  bool WrapPending = false;   // column 80 written: the next character wraps first
};

/// The screen's cells and cursor, kept file-static by this module.
LocalScreenState& TheLocalScreen();

/// Blank screen (blanks in 7 on 0), cursor 1,1, window 1..23, colour 15 on 0.
void ResetLocalScreen();

/// Row `row` as its 80 characters (code page 437 bytes).
std::string LocalScreenRowText(int16_t row);

/// Marks the local screen changed; called by every console operation that
/// changes it. Cheap: nothing is drawn yet.
void RenderLocalScreen();

/// Brings the program's terminal, when there is one, up to date with
/// the local screen in one write. Called wherever the program is about to wait
/// (input, sleeps, a full line, a file lock) so that the sysop sees every
/// settled screen and none half redrawn.
void DrawLocalTerminal();

}  // namespace klinkum
