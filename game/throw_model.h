// The throw rules: what is drawn before each throw, how the total scores,
// and the loop of up to 25 throws that ties them to the play screen.
//
// Each pass adds the last throw's points, redraws the fields, draws weight,
// wind and hidden strength from a generator re-seeded from the time of day,
// asks for the force, animates and scores. The loop ends after the 25th
// throw (AllThrowsUsed), on "Q", or (through EndCall) on a time-out.
#pragma once

#include <cstdint>
#include <string>

#include "door/call.h"

namespace klinkum::game {

/// The total that drops the washer into the hole.
constexpr int16_t kTargetTotal = 56;

/// Throws in a game.
constexpr int16_t kThrowsPerGame = 25;

/// Points 0..4 for a throw total, by its distance from kTargetTotal.
int16_t PointsForTotal(int16_t total);

/// The message shown for a throw's points.
const std::string& ThrowMessage(int16_t points);

/// Re-seeds from the seconds since midnight and draws WasherWeight,
/// WindFactor and Strength, in that order.
void DrawThrowNumbers();

/// The throw loop, from a freshly drawn play screen to the end of the game.
void PlayThrows(const Call& call);

}  // namespace klinkum::game
