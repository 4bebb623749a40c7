// What the caller sees during a game: the boxed panel with its fields, the
// force prompt, the throw's flight across the lower half of the screen and
// the result line.
//
// The panel is drawn once per game; afterwards only its fields change. All
// output goes through PrintText, ClearLineStart and ClearScreen, all input
// through AskInput, so caller and sysop see the same screen.
#pragma once

#include <cstdint>
#include <string>

#include "door/call.h"

namespace klinkum::game {

/// Row of the throwing bar, first row of the flight, row of the ground line.
constexpr int16_t kPowerRow = 14;
constexpr int16_t kFlightRow = 15;
constexpr int16_t kGroundRow = 21;

/// First column of the hole in the ground line.
constexpr int16_t kHoleColumn = 63;

/// Two full blocks, the first letter of the door's name, two full blocks.
std::string WasherMark(const Call& call);

/// 62 light shades, the hole "\_______/", 9 light shades.
std::string GroundLine();

/// The panel's nine rows, rows 2 to 10 of the screen, 79 characters each.
const std::string* PanelRows();

/// The row-14 text for a throw total: the bar of blocks each side of
/// "Throwing" (|total / 2 - 10| blocks, integer division) and the mark.
std::string PowerBar(const Call& call, int16_t total);

/// Column of the washer mark on flight row 15 + step (step 0..5).
int16_t FlightColumn(int16_t total, int16_t step);

/// Clears the screen, sets the throw counter to 26 and draws the panel.
void DrawPlayScreen();

/// Blanks the fields that change from throw to throw.
void BlankFields();

/// Shows every field; and, unless the game is over, the "Q" hint.
void ShowFields(const Call& call);

/// The force prompt, asked until the answer is a force or "Q". True with
/// CurrentGame().Force set; false after "Q" (screen cleared). A time-out ends the call.
bool AskForce();

/// The answer's numeric value rounded half to even; `valid` false when it
/// does not fit 16 bits.
int16_t ForceValue(const std::string& answer, bool& valid);

/// The washer's flight for a throw total, ending in "\PLOOP/" or "\SPLAT/".
/// What runs past column 80 is cut off there.
void ThrowAnimation(const Call& call, int16_t total);

/// The result message for the points, then the lower half tidied up: every
/// column the throw drew on rows 14 to 22 is blank again, the ground line whole.
void ShowThrowResult(int16_t points, int16_t total);

}  // namespace klinkum::game
