#include "game/game_state.h"

namespace klinkum::game {

GameState Game;

void ResetGameState() { Game = GameState{}; }

}  // namespace klinkum::game
