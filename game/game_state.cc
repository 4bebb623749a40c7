/*
 * Holds the run's one GameState; a reset assigns over it, so references from CurrentGame stay
 * valid.
 */
#include "game/game_state.h"

namespace klinkum::game {

namespace {

GameState State;

}  // namespace

GameState& CurrentGame() { return State; }

void ResetGameState() { State = GameState{}; }

}  // namespace klinkum::game
