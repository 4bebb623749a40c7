// The one reset the unit tests share: the program as it starts, on the
// in-memory platform. Test code only.
#pragma once

#include "door/door_globals.h"
#include "dropfiles/caller_record.h"
#include "game/game_state.h"
#include "platform/fake/fake_platform.h"

/// The caller record, the door's values (with the output, input and status
/// line state they own), the game and the in-memory platform as at start.
inline void ResetProgram() {
  ResetCallerRecord();
  ResetDoorGlobals();
  ResetGameState();
  ResetFakePlatform();
}
