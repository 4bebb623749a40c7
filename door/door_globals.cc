#include "door/door_globals.h"

DoorGlobals Door;

void ResetDoorGlobals() { Door = DoorGlobals{}; }
