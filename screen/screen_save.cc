#include "screen/screen_save.h"

#include "platform/bios.h"

void SaveScreen(ScreenImage& image, int16_t page, int16_t fast) {
  CopyScreenCells(image.data(), page, fast);
}
