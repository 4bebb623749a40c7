// The game's own state: the throw of the moment, the scores and the
// month's top ten in memory.
//
// The game module keeps the one state of a run; the throw loop, the play
// screen and the top-ten routines reach it through CurrentGame().
// Everything starts at 0 / empty; ResetGameState gives a test a clean start.
#pragma once

#include <cstdint>
#include <string>

namespace klinkum::game {

struct GameState {
  // Scores.
  int32_t MonthScore = 0;     // the caller's points this month, from the score file on
  int32_t GameScore = 0;      // points of this game
  int16_t ThrowPoints = 0;    // points of the last throw, 0..4; 0 before the first
  int16_t PlaysLeft = 0;      // throws still to make; 26 when the play screen is drawn
  bool AllThrowsUsed = false; // the game ended after the 25th throw, not by "Q"

  // The throw of the moment.
  int16_t WasherWeight = 0;   // 1..10, shown
  int16_t WindFactor = 0;     // 1..10, shown
  int16_t Strength = 0;       // 1..4, never shown
  int16_t Force = 0;          // 20..50, the caller's choice
  int16_t ThrowTotal = 0;     // weight + force + wind + strength, 23..74

  // The month's top ten, places 1..10 (place 0 is never used).
  int32_t TopScores[11] = {};
  std::string TopNames[11];
  std::string BulletinPath;   // the plain bulletin: line 1 of the score file
};

/// The state of this run's game.
GameState& CurrentGame();

// Back to the values at program start.
void ResetGameState();

}  // namespace klinkum::game
