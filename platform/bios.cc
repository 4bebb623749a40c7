// Screen-cell services over the virtual local screen.
#include "platform/bios.h"

#include <algorithm>

#include "platform/console.h"
#include "platform/local_screen.h"

namespace klinkum {

int16_t MakeAttribute(int16_t fg, int16_t bg) {
  // Blinking, kept as 16 added to fg, moves to bit 7: 31 on 4 gives 128 + 64 + 15 = 207. Only a bg
  // of 0..7 leaves that bit to the blink.
  return static_cast<int16_t>((fg >= 16 ? 128 : 0) + (bg & 15) * 16 + (fg & 15));
}

CellColours SplitAttribute(int16_t attribute) {
  return {.fg = static_cast<int16_t>((attribute & 15) + ((attribute & 128) ? 16 : 0)),
          .bg = static_cast<int16_t>((attribute / 16) & 7)};
}

void ProperCase(std::string& text) {
  bool wordStart = true;
  for (char& c : text) {
    bool upper = c >= 'A' && c <= 'Z';
    bool lower = c >= 'a' && c <= 'z';
    if (!upper && !lower) {
      wordStart = true;
      continue;
    }
    if (wordStart && lower) c = static_cast<char>(c - 'a' + 'A');
    if (!wordStart && upper) c = static_cast<char>(c - 'A' + 'a');
    // Cleared after a letter only, so in "3rd" the digit leaves the flag set and the r becomes R.
    wordStart = false;
  }
}

void DrawBigText(const std::string& text, const BigTextOptions& options) {
  if (text.empty()) return;
  const std::string& fill = options.fill;
  const int16_t row = options.row;
  const int16_t column = options.column;
  const int16_t attribute = options.attribute;
  uint8_t fillChar = fill.empty() ? 219 : static_cast<uint8_t>(fill[0]);
  uint16_t cell = static_cast<uint16_t>(fillChar | ((attribute & 0xFF) << 8));
  for (int r = 0; r < 8; ++r) {
    for (size_t i = 0; i < text.size(); ++i) {
      // The mask keeps the index inside the font's 128 entries; a character from 128 up is drawn
      // as the one 128 below it.
      uint8_t bits = PcFont8x8[static_cast<uint8_t>(text[i]) & 127][r];
      for (int c = 0; c < 8; ++c) {
        if (!(bits & (0x80 >> c))) continue;
        int y = row + r;
        int x = column + 8 * static_cast<int>(i) + c;
        // A text that does not fit loses what lies off the screen.
        if (y >= 1 && y <= 25 && x >= 1 && x <= 80) TheLocalScreen().Cells[y - 1][x - 1] = cell;
      }
    }
  }
  // The loops set the cells directly in the screen's memory, so the renderer is called once when
  // all of them are in place.
  RenderLocalScreen();
}

CellPlace LocalBackspace() {
  int16_t r = TheLocalScreen().Row;
  int16_t c = TheLocalScreen().Col;
  // With a wrap pending the cursor already stands on the last cell written.
  if (!TheLocalScreen().WrapPending) {
    if (c > 1) {
      --c;
    } else if (r > 1) {
      --r;
      c = 80;
    }
  }
  ConsoleSetCursor(r, c);
  // Writing moves the cursor on, so the blank's place is returned from r and c, not read back from
  // the screen.
  ConsoleWrite(" ");
  return {.row = r, .column = c};
}

void CopyScreenCells(uint16_t* cells) {
  std::copy(&TheLocalScreen().Cells[0][0], &TheLocalScreen().Cells[0][0] + 25 * 80, cells);
}

}  // namespace klinkum
