/*
 * Checks the scoring bands, the message texts and the drawn numbers. The first two tests compare
 * results for fixed values; the last steps a fake clock through 2000 seconds and reads each draw
 * from the shared game state.
 */
#include "game/throw_model.h"

#include <gtest/gtest.h>

#include <set>

#include "game/game_state.h"
#include "game/game_test_fixture.h"
#include "platform/fake/fake_platform.h"

namespace klinkum::game {

TEST(PointsForTotal, SymmetricAroundTheHole) {
  // The rows hold both edges of each band: 50 and 62 are 6 away and still score 1, while 49 and 63
  // score 0.
  struct Row {
    int16_t total;
    int16_t points;
  } rows[] = {
      {23, 0}, {49, 0}, {50, 1}, {51, 1}, {52, 1}, {53, 2}, {54, 2}, {55, 3}, {56, 4},
      {57, 3}, {58, 2}, {59, 2}, {60, 1}, {61, 1}, {62, 1}, {63, 0}, {74, 0},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.total);
    EXPECT_EQ(PointsForTotal(row.total), row.points);
  }
}

TEST(ThrowMessage, OnePerPoints) {
  EXPECT_EQ(ThrowMessage(4), "Wow, You Put It Right In The Hole!  < Four Points >");
  EXPECT_EQ(ThrowMessage(3), "Good Shot, Almost In The Hole!  < Three Points >");
  EXPECT_EQ(ThrowMessage(2), "A Fair Throw, Better Luck Next Time!  < Two Points >");
  EXPECT_EQ(ThrowMessage(1), "Well, At Least You Got Close!  < One Point >");
  EXPECT_EQ(ThrowMessage(0), "Oops, You Really Missed The Darn Thing < No Points >");
}

class DrawThrowNumbersTest : public GameTest {};

TEST_F(DrawThrowNumbersTest, StayInRangeAndRepeatWithinASecond) {
  std::set<int> weights, winds, strengths;
  for (int second = 0; second < 2000; second++) {
    // Time runs on from 10:00:00, and second 1999 becomes 10:33:19, so each round has its own time
    // of day.
    SetFakeDateTime(1995, 3, 14, 10 + second / 3600, second / 60 % 60, second % 60);
    DrawThrowNumbers();
    // Copied because the second draw overwrites the same fields.
    int16_t weight = CurrentGame().WasherWeight, wind = CurrentGame().WindFactor,
            strength = CurrentGame().Strength;
    ASSERT_GE(weight, 1);
    ASSERT_LE(weight, 10);
    ASSERT_GE(wind, 1);
    ASSERT_LE(wind, 10);
    ASSERT_GE(strength, 1);
    ASSERT_LE(strength, 4);
    weights.insert(weight);
    winds.insert(wind);
    strengths.insert(strength);
    // Re-seeded from the clock: the same second draws the same throw.
    AdvanceFakeClock(400);
    DrawThrowNumbers();
    EXPECT_EQ(CurrentGame().WasherWeight, weight);
    EXPECT_EQ(CurrentGame().WindFactor, wind);
    EXPECT_EQ(CurrentGame().Strength, strength);
  }
  // Together with the range checks, full set sizes prove that every value from 1 to the top came
  // up, both ends included.
  EXPECT_EQ(weights.size(), 10u);
  EXPECT_EQ(winds.size(), 10u);
  EXPECT_EQ(strengths.size(), 4u);
}

}  // namespace klinkum::game
