/*
 * Fills a screen image from the local screen.
 */
#include "screen/screen_save.h"

#include "platform/bios.h"

namespace klinkum {

void SaveScreen(ScreenImage& image) {
  CopyScreenCells(image.data());
}

}  // namespace klinkum
