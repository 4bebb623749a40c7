#include "door/door_globals.h"

#include "screen/status_line.h"

DoorGlobals Door;

void ResetDoorGlobals() {
  Door = DoorGlobals{};
  ResetStatusLine();
}
