// What a window of the sysop's shows of the 80 x 25 local screen. One of
// 80 x 25 or more shows it at its top left. A smaller one shows what fits
// of rows 1 and on, a line that says the window is too small, and the
// status rows 24 and 25 on its last two rows; nothing is ever scrolled.
// Everything here is async-signal-safe: the terminal is given back from
// signal handlers too.
#pragma once

#include <cstddef>
#include <cstdint>

namespace klinkum {

/// The window's cells that show the screen: the top-left corner, up to
/// 80 x 25. Each of its rows shows a row of the screen, or the notice.
struct LocalView {
  int Rows = 25;           // window rows used, 1..25
  int Cols = 80;           // window columns used, 1..80
  int ScreenRow[26] = {};  // [window row] -> screen row, 0: the too-small line
  char Notice[81] = {};    // the too-small line, blank-padded to Cols
};

/// The view for a window of `rows` x `cols` (0 when unknown: 80 x 25).
LocalView LocalViewFor(int rows, int cols);

/// The window row that shows screen row `row`, 0 when none does.
int WindowRowOf(const LocalView& view, int row);

/// The cell (character and PC attribute) the window shows at `row`, `col`
/// of the view: the screen's, or the notice's.
uint16_t ViewCell(const LocalView& view, int row, int col);

/// Appends `value` in decimal to `out` (holding `size`), from `at` on.
void AddDecimal(char* out, size_t& at, size_t size, int value);

}  // namespace klinkum
