#include "door/door_globals.h"

#include "screen/display.h"

DoorGlobals Door;

void ResetDoorGlobals() {
  Door = DoorGlobals{};
  // A fresh program: the caller's cursor back home too.
  ResetDisplay();
}
