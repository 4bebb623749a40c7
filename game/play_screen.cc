#include "game/play_screen.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "door/ask_input.h"
#include "door/call.h"
#include "door/end_call.h"
#include "game/game_state.h"
#include "game/numbers.h"
#include "game/throw_model.h"
#include "platform/clock.h"
#include "platform/text.h"
#include "screen/display.h"
#include "screen/door_log.h"
#include "screen/line_clear.h"

namespace klinkum::game {

namespace {

constexpr int kFramePauseMs = 100;

const std::string kForcePrompt =
    "Pick A Number Between <20 - 50> To Determine The Force Of This Throw: ";

// Every text of the play screen: background 0, no blink, no bell, one line
// break after, no centring or colour codes.
void Show(const std::string& text, int16_t fg, int16_t row, int16_t column) {
  PrintText(text, {.fg = fg, .row = row, .column = column, .newLine = true});
}

int16_t AtMost80(int column) { return static_cast<int16_t>(std::min(column, 80)); }

const std::string kSplat = "\\SPLAT/";

// The column PrintText shows a text from: one past the edge is put at 80.
int16_t Placed(int16_t column) { return std::clamp<int16_t>(column, 1, 80); }

// The last column `text` covers when shown from `column`.
int16_t EndColumn(const std::string& text, int16_t column) {
  return AtMost80(Placed(column) + static_cast<int>(text.size()) - 1);
}

// A long throw's texts run past column 80, and a terminal would wrap the
// rest onto the row below: over the ground line, or where no clear reaches.
void ShowOnRow(const std::string& text, int16_t fg, int16_t row, int16_t column) {
  Show(text.substr(0, 81 - Placed(column)), fg, row, column);
}

}  // namespace

std::string WasherMark(const Call& call) {
  const std::string& door = call.Record().DoorName;
  std::string name = door.empty() ? std::string("K") : door.substr(0, 1);
  return "\xDB\xDB" + name + "\xDB\xDB";
}

std::string GroundLine() { return Repeat('\xB0', 62) + "\\_______/" + Repeat('\xB0', 9); }

const std::string* PanelRows() {
  static const std::string kRows[9] = {
      "\xC9" + Repeat('\xCD', 3) + "[ Klinkum Player's Name ]" + Repeat('\xCD', 30) + "\xCB" +
          Repeat('\xCD', 3) + "[ Time ]" + Repeat('\xCD', 7) + "\xBB",
      "\xBA" + Repeat(' ', 58) + "\xBA" + Repeat(' ', 18) + "\xBA",
      "\xBA" + Repeat(' ', 58) + "\xBA" + "    Minutes Left  " + "\xBA",
      "\xBA" + Repeat(' ', 58) + "\xBA" + Repeat(' ', 18) + "\xBA",
      "\xCC" + Repeat('\xCD', 31) + "\xCB" + Repeat('\xCD', 26) + "\xCA" + Repeat('\xCD', 5) +
          "\xCB" + Repeat('\xCD', 12) + "\xB9",
      "\xBA  This Washer's Weight Is:     \xBA  Accumulated High Score:       \xBA  Plays:    \xBA",
      "\xBA" + Repeat(' ', 31) + "\xBA" + Repeat(' ', 32) + "\xBA" + Repeat(' ', 12) + "\xBA",
      "\xBA  The Current Wind Factor:     \xBA  Current Player's Score:       \xBA  Left:     \xBA",
      "\xC8" + Repeat('\xCD', 31) + "\xCA" + Repeat('\xCD', 32) + "\xCA" + Repeat('\xCD', 12) +
          "\xBC",
  };
  return kRows;
}

std::string PowerBar(const Call& call, int16_t total) {
  int blocks = std::abs(total / 2 - 10);
  return Repeat('\xDB', blocks) + " Throwing " + Repeat('\xDB', blocks) + " " + WasherMark(call);
}

int16_t FlightColumn(int16_t total, int16_t step) {
  return static_cast<int16_t>(total + 2 + step);
}

void DrawPlayScreen() {
  ClearScreen();
  CurrentGame().PlaysLeft = kThrowsPerGame + 1;
  const std::string* rows = PanelRows();
  for (int16_t i = 0; i < 9; i++) Show(rows[i], kYellow, static_cast<int16_t>(2 + i), 1);
}

void BlankFields() {
  Show("   ", kLightGreen, 7, 29);
  Show("   ", kLightGreen, 9, 29);
  Show("   ", kLightRed, 9, 75);
  Show("    ", kLightRed, 12, 72);
  Show("   ", kLightRed, 4, 61);
}

void ShowFields(const Call& call) {
  GameState& game = CurrentGame();
  Show(call.Record().UserName + ", Calling From " + call.Record().City, kBrightWhite, 4, 4);
  // Three columns before "Minutes": a longer count would run over the word.
  const int32_t minutes = std::clamp<int32_t>(call.Record().MinutesLeftNow, -999, 999);
  Show(SignedText(minutes), kLightRed, 4, 61);
  Show(SignedText(game.WasherWeight), kLightGreen, 7, 29);
  Show(SignedText(game.MonthScore), kLightBlue, 7, 60);
  Show("25", kLightRed, 7, 76);
  Show(SignedText(game.WindFactor), kLightGreen, 9, 29);
  Show(SignedText(game.GameScore), kLightBlue, 9, 60);
  Show(SignedText(game.PlaysLeft), kLightRed, 9, 75);
  if (game.PlaysLeft != 0) Show("Press <Q> To Exit Game!", kYellow, 11, 2);
}

int16_t ForceValue(const std::string& answer, bool& valid) {
  double rounded = std::nearbyint(LeadingNumber(answer));  // halves to the even neighbour
  valid = rounded >= -32768 && rounded <= 32767;
  return valid ? static_cast<int16_t>(rounded) : 0;
}

bool AskForce() {
  while (true) {
    std::string answer =
        AskInput(kForcePrompt, {.timeout = 180, .echoFg = kLightGreen, .row = 12, .column = 2});
    for (char& c : answer)
      if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    if (answer == "Q") {
      ClearScreen();
      return false;
    }
    bool valid = false;
    int16_t value = ForceValue(answer, valid);
    if (valid && value == -1) {
      // What AskInput leaves when nobody answered: nothing of this game is kept.
      ClearScreen();
      NoteCallOutcome("no answer");
      EndCall("");
    }
    if (valid && value >= 20 && value <= 50) {
      CurrentGame().Force = value;
      return true;
    }
    PrintText("Invalid Input!" + Repeat(' ', 65),
              {.fg = kLightRed, .blink = true, .beep = true, .row = 12, .column = 2, .newLine = true});
    WaitSeconds(2);
    // A paste must not answer prompt after prompt, two seconds each.
    DiscardTypeAhead();
  }
}

void ThrowAnimation(const Call& call, int16_t total) {
  ShowOnRow(GroundLine(), kLightGreen, kGroundRow, 1);
  const std::string bar = PowerBar(call, total);
  ShowOnRow(bar, kLightRed, kPowerRow, 1);
  WaitSeconds(1);
  ClearLineStart(kPowerRow, std::max<int16_t>(66, EndColumn(bar, 1)), 0);
  for (int16_t step = 0; step <= 5; step++) {
    int16_t row = static_cast<int16_t>(kFlightRow + step);
    ShowOnRow(WasherMark(call), kLightRed, row, FlightColumn(total, step));
    if (step == 5) break;
    PauseMilliseconds(kFramePauseMs);
    // Long throws fly off the right edge; the row is still cleared to its end.
    ClearLineStart(row, AtMost80(total + 8 + step), 0);
  }
  if (total == kTargetTotal) {
    ShowOnRow("     ", kLightRed, kFlightRow + 5, kHoleColumn);
    ShowOnRow("\\PLOOP/", kLightRed, kGroundRow, kHoleColumn + 1);
  } else {
    ShowOnRow(kSplat, kLightRed, kFlightRow + 5, FlightColumn(total, 5));
  }
}

void ShowThrowResult(int16_t points, int16_t total) {
  ShowOnRow(ThrowMessage(points), kLightRed, 22, 8);
  WaitSeconds(1);
  ClearLineStart(22, points > 0 ? AtMost80(total + 17) : 78, 0);
  if (points == 4) ShowOnRow(GroundLine(), kLightGreen, kGroundRow, 1);
  // The splat, the longest text on its row, may reach the last column.
  const int16_t landed = EndColumn(kSplat, FlightColumn(total, 5));
  ShowOnRow(Repeat(' ', std::max<int16_t>(78, landed)), kLightRed, kFlightRow + 5, 1);
}

}  // namespace klinkum::game
