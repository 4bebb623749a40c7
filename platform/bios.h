// Screen-cell services on the local screen: colour attributes, large
// letters, the destructive local backspace, screen capture, and the
// capitalisation rule of names.
#pragma once

#include <cstdint>
#include <string>

namespace klinkum {

/// 128 when fg >= 16, + (bg & 15) * 16 + (fg & 15).
int16_t MakeAttribute(int16_t fg, int16_t bg);

struct CellColours {
  int16_t fg = 7;  // 16 added when the cell blinks
  int16_t bg = 0;
};

/// fg = (attribute & 15) + 16 when bit 7 is set; bg = (attribute / 16) & 7.
CellColours SplitAttribute(int16_t attribute);

/// Letters (A..Z, a..z) that start a word become upper case, others lower;
/// every other character starts a new word and stays as it is.
void ProperCase(std::string& text);

/// Large letters from the PC 8 x 8 font: the fill character (first of
/// `fill`, else 219) with `attribute` where a pixel is set; cells of unset
/// pixels stay. Character i covers columns column + 8i .. column + 8i + 7.
struct BigTextOptions {
  std::string fill;        // first character fills a set pixel; empty: 219
  int16_t row = 1;         // of the top pixel row
  int16_t column = 1;      // of the first letter's left pixel
  int16_t attribute = 7;   // PC attribute of the filled cells
};
void DrawBigText(const std::string& text, const BigTextOptions& options);

struct CellPlace {
  int16_t row = 1;
  int16_t column = 1;
};

/// Takes the local cursor one cell back (to column 80 of the previous row
/// from column 1; not at all from 1,1), writes a blank there with teletype
/// output and returns that cell.
CellPlace LocalBackspace();

/// Copies the 2000 cells of the local screen (char low byte, attribute high
/// byte, 80 a row, rows 1..25) into `cells`.
void CopyScreenCells(uint16_t* cells);

/// The standard PC 8 x 8 font for characters 0..127, most significant bit leftmost.
extern const uint8_t PcFont8x8[128][8];

}  // namespace klinkum
