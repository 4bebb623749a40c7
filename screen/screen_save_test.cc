/*
 * Puts three cells on the console, saves the screen and compares the image with the console cell
 * by cell.
 */
#include "screen/screen_save.h"

#include <gtest/gtest.h>

#include "platform/console.h"
#include "screen/screen_test_support.h"

namespace klinkum {

namespace {

TEST(SaveScreen, CopiesAllCellsRowByRow) {
  StartScreenTest();
  ConsolePutCell(1, 1, 'A', 0x1F);
  ConsolePutCell(2, 1, 'B', 0x4E);
  ConsolePutCell(25, 80, 'Z', 0x70);
  ScreenImage image{};
  SaveScreen(image);
  EXPECT_EQ(image[0], 0x1F00 | 'A');
  EXPECT_EQ(image[80], 0x4E00 | 'B');
  // Row 25, column 80 is index 24 * 80 + 79 = 1999, the last cell.
  EXPECT_EQ(image[1999], 0x7000 | 'Z');
  for (int16_t row = 1; row <= 25; ++row) {
    for (int16_t col = 1; col <= 80; ++col) {
      ASSERT_EQ(image[(row - 1) * 80 + (col - 1)], ConsoleCell(row, col)) << row << "," << col;
    }
  }
}

}  // namespace

}  // namespace klinkum
