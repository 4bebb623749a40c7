#include "screen/screen_save.h"

#include "platform/bios.h"

void SaveScreen(ScreenImage& image) {
  CopyScreenCells(image.data());
}
