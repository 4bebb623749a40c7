/*
 * Decides once, in LocalViewFor, which screen row each window row shows; WindowRowOf and ViewCell
 * then only consult that map. Cell contents are read from the shared screen at each call, so a
 * view stays valid while the text changes. Text is built by hand in fixed arrays, without the
 * heap.
 */
#include "platform/local_view.h"

#include "platform/local_screen.h"

namespace klinkum {

namespace {

constexpr uint8_t kNoticeAttribute = 0x4F;  // bright white on red

void AddText(char* out, size_t& at, size_t size, const char* text) {
  while (*text != '\0' && at < size) out[at++] = *text++;
}

}  // namespace

void AddDecimal(char* out, size_t& at, size_t size, int value) {
  char digits[8];
  int n = 0;
  // Digits come out lowest first and are copied backwards: 120 is stored as 0, 2, 1. Running the
  // body once makes 0 print as "0"; values must not be negative.
  do {
    digits[n++] = static_cast<char>('0' + value % 10);
    value /= 10;
  } while (value > 0 && n < 8);
  while (n > 0 && at < size) out[at++] = digits[--n];
}

LocalView LocalViewFor(int rows, int cols) {
  LocalView v;
  if (rows <= 0 || cols <= 0) rows = 25, cols = 80;
  v.Rows = rows < 25 ? rows : 25;
  v.Cols = cols < 80 ? cols : 80;
  const bool small = rows < 25 || cols < 80;
  for (int row = 1; row <= v.Rows; ++row) v.ScreenRow[row] = row;
  if (small) {
    // Bottom up: the status rows, the notice, then rows 1 and on.
    int row = v.Rows;
    // With 10 window rows, 10 shows screen row 25, 9 shows 24, 8 the notice and 1 to 7 themselves.
    // One or two rows leave no room for the notice.
    for (int screenRow = 25; screenRow >= 24 && row >= 1; --screenRow) v.ScreenRow[row--] = screenRow;
    if (row >= 1) v.ScreenRow[row] = 0;
    size_t at = 0;
    const size_t size = static_cast<size_t>(v.Cols);
    AddText(v.Notice, at, size, " Window ");
    AddDecimal(v.Notice, at, size, cols);
    AddText(v.Notice, at, size, "x");
    AddDecimal(v.Notice, at, size, rows);
    AddText(v.Notice, at, size, " is too small for 80x25: ");
    AddText(v.Notice, at, size,
            rows < 25 && cols < 80 ? "rows and columns are cut" : rows < 25 ? "rows are cut" : "columns are cut");
    while (at < size) v.Notice[at++] = ' ';
  }
  return v;
}

int WindowRowOf(const LocalView& v, int row) {
  for (int at = 1; at <= v.Rows; ++at)
    if (v.ScreenRow[at] == row) return at;
  return 0;
}

uint16_t ViewCell(const LocalView& v, int row, int col) {
  const int screenRow = v.ScreenRow[row];
  return screenRow > 0 ? TheLocalScreen().Cells[screenRow - 1][col - 1]
                       : static_cast<uint16_t>(kNoticeAttribute << 8 | static_cast<uint8_t>(v.Notice[col - 1]));
}

}  // namespace klinkum
