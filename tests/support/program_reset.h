// The one reset the game's unit tests share: the program as it starts, on
// the in-memory platform. Test code only.
#pragma once

#include "door/kit_reset.h"
#include "game/game_state.h"

/// The door kit's reset, then the game's own state.
inline void ResetProgram() {
  klinkum::ResetKit();
  klinkum::game::ResetGameState();
}
