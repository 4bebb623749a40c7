// The plain bulletin is found through line 1 of the month's score file and
// shown in fixed colours by line; the bulletin's own layout (title, date,
// rule, ten places, rule) is what the colours rely on.
#include "game/top_ten_display.h"

#include <vector>

#include "door/ask_input.h"
#include "game/game_state.h"
#include "game/score_file.h"
#include "platform/errors.h"
#include "platform/failure.h"
#include "platform/files.h"
#include "screen/display.h"

namespace klinkum::game {

namespace {

constexpr int kBulletinLines = 14;

int16_t LineColour(int line) {
  if (line == 1) return kBrightWhite;
  if (line == 2) return kLightGreen;
  if (line == 3 || line == kBulletinLines) return kYellow;
  if (line == 4) return kLightRed;
  return kLightCyan;
}

}  // namespace

void ShowTopTen(const Call& call, const std::string&) {
  ClearScreen();
  std::string scoreFile = ScoreFileName(call);
  if (FileExists(scoreFile)) {
    if (FileLength(scoreFile) < 10) {
      DeleteFile(scoreFile);
      NewLines(2);
      PrintText("Sorry, couldn't find the Top Ten List!",
                {.fg = kLightRed, .beep = true, .newLine = true, .centre = true});
      PressEnter();
      return;
    }
    std::vector<std::string> lines = ReadTextLines(scoreFile);
    CurrentGame().BulletinPath = lines.empty() ? "" : lines[0];
  }
  ClearScreen();
  std::vector<std::string> bulletin = ReadTextLines(CurrentGame().BulletinPath);
  for (int line = 1; line <= kBulletinLines; line++) {
    if (line > static_cast<int>(bulletin.size())) RaiseFailure(Error::kInputPastEnd);
    PrintText(bulletin[line - 1], {.fg = LineColour(line), .newLine = true});
  }
  PressEnter();
}

}  // namespace klinkum::game
