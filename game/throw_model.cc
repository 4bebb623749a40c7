/*
 * Adds three drawn numbers and the caller's force into a total and turns that total into points.
 * The fields live in the shared GameState, which PlayThrows clears, fills and shows again on each
 * pass. A throw's points wait in ThrowPoints until the next pass adds them to the scores, so
 * ThrowPoints and PlaysLeft must be set before the loop starts.
 */
#include "game/throw_model.h"

#include <cstdlib>
#include <random>

#include "game/game_state.h"
#include "game/play_screen.h"
#include "platform/clock.h"
#include "platform/text.h"

namespace klinkum::game {

namespace {

// A uniform value in [0, 1): 32 random bits over 2^32 never reach 1.
double NextUniform(std::mt19937& generator) { return generator() / 4294967296.0; }

int16_t DrawBetween1And(std::mt19937& generator, int16_t top) {
  // The cast cuts toward zero before 1 is added: with top 4, a uniform value of 0.95 gives 3.8,
  // then 3, then 4.
  return static_cast<int16_t>(static_cast<int>(top * NextUniform(generator)) + 1);
}

}  // namespace

int16_t PointsForTotal(int16_t total) {
  int distance = std::abs(total - kTargetTotal);
  if (distance == 0) return 4;
  if (distance == 1) return 3;
  if (distance <= 3) return 2;
  if (distance <= 6) return 1;
  return 0;
}

const std::string& ThrowMessage(int16_t points) {
  static const std::string kMessages[5] = {
      "Oops, You Really Missed The Darn Thing < No Points >",
      "Well, At Least You Got Close!  < One Point >",
      "A Fair Throw, Better Luck Next Time!  < Two Points >",
      "Good Shot, Almost In The Hole!  < Three Points >",
      "Wow, You Put It Right In The Hole!  < Four Points >",
  };
  // Points outside 0..4 get the no-points message instead of an index past the array.
  return kMessages[points < 0 || points > 4 ? 0 : points];
}

void DrawThrowNumbers() {
  GameState& game = CurrentGame();
  // Re-seeded before every throw, so throws within one second repeat.
  std::mt19937 generator(static_cast<uint32_t>(SecondsSinceMidnight()));
  game.WasherWeight = DrawBetween1And(generator, 10);
  game.WindFactor = DrawBetween1And(generator, 10);
  game.Strength = DrawBetween1And(generator, 4);
}

void PlayThrows(const Call& call) {
  GameState& game = CurrentGame();
  while (true) {
    game.GameScore += game.ThrowPoints;
    game.MonthScore += game.ThrowPoints;
    BlankFields();
    game.ThrowTotal = game.WasherWeight = game.WindFactor = game.Strength = game.Force = 0;
    DrawThrowNumbers();
    game.PlaysLeft--;
    ShowFields(call);
    // PlaysLeft drops before this test, so a start of 2 gives one throw and the second pass ends
    // the loop.
    if (game.PlaysLeft == 0) {
      // The last pass only shows the scores with the 25th throw counted.
      WaitSeconds(3);
      game.AllThrowsUsed = true;
      return;
    }
    // Leaving here keeps the points already added and does not touch AllThrowsUsed.
    if (!AskForce()) return;
    // The three draws add up to at most 24; weight 7, force 42, wind 5 and strength 2 make 56,
    // four points.
    game.ThrowTotal = static_cast<int16_t>(game.WasherWeight + game.Force + game.WindFactor + game.Strength);
    ThrowAnimation(call, game.ThrowTotal);
    game.ThrowPoints = PointsForTotal(game.ThrowTotal);
    ShowThrowResult(game.ThrowPoints, game.ThrowTotal);
  }
}

}  // namespace klinkum::game
