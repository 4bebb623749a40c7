#include "door/door_globals.h"

#include "screen/door_log.h"

DoorGlobals Door;

void ResetDoorGlobals() {
  Door = DoorGlobals{};
  ResetDoorLog();
}
