#include "game/top_ten.h"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <cstdio>
#include <vector>

#include "door/call.h"
#include "game/game_state.h"
#include "game/league.h"
#include "game/numbers.h"
#include "game/score_file.h"
#include "game/top_ten_web.h"
#include "platform/clock.h"
#include "platform/files.h"
#include "screen/name_case.h"
#include "platform/text.h"

namespace klinkum::game {

namespace {

const std::string kEsc = "\x1B";
const std::string kTitleColour = kEsc + "[1;37;40m";
const std::string kDateColour = kEsc + "[1;32;40m";
const std::string kRuleColour = kEsc + "[1;33;40m";
const std::string kFirstColour = kEsc + "[1;31;40m";
const std::string kPlaceColour = kEsc + "[1;36;40m";

std::string CursorForward(int columns) { return kEsc + "[" + std::to_string(columns) + "C"; }

std::string RightAligned10(int32_t score) {
  char field[16];
  std::snprintf(field, sizeof field, "%10d", static_cast<int>(score));
  return field;
}

// The plain line of a place: the dots of all places in column 13, the score
// in columns 57..66; a name too long for that pushes the score onto the
// next line, at column 57 again.
std::string PlainPlaceLine(int place, const std::string& label, int32_t score) {
  std::string line(place == 10 ? 9 : 10, ' ');
  line += label;
  size_t nextColumn = line.size() + 1;
  if (nextColumn > 57) {
    line += kCrLf + std::string(56, ' ');
  } else {
    line += std::string(57 - nextColumn, ' ');
  }
  return line + RightAligned10(score);
}

// The ANSI line of a place: the score field starts in column 61 of the
// caller's screen. A name so long that no gap is left still gets one column.
std::string AnsiPlaceLine(int place, const std::string& label, int32_t score) {
  const std::string& colour = place == 1 ? kFirstColour : kPlaceColour;
  int gap = (place == 10 ? 50 : 49) - static_cast<int>(label.size());
  return colour + CursorForward(place == 10 ? 10 : 11) + label + colour +
         CursorForward(std::max(gap, 1)) + RightAligned10(score);
}

// The ANSI bulletin's path beside the plain one's.
std::string AnsiBulletinPath(const std::string& bulletinPath) {
  std::string directory = DirectoryPart(bulletinPath);
  return directory + AnsiBulletinName(bulletinPath.substr(directory.size()));
}

void RemoveBulletinLeftovers(const Board& board, const std::string& bulletinPath) {
  RemoveTemporaryCopies(bulletinPath);
  RemoveTemporaryCopies(AnsiBulletinPath(bulletinPath));
  RemoveWebLeftovers(board, DirectoryPart(bulletinPath));
}

}  // namespace

void EnterTopTenScore(const Call& call, int32_t score) {
  int32_t* scores = CurrentGame().TopScores;
  std::string* names = CurrentGame().TopNames;
  std::string caller = UpperAscii(call.Record().UserName);
  int last = 10;  // the place the shift ends on: the caller's old one, else 10
  for (int place = 1; place <= 10; place++) {
    if (UpperAscii(names[place]) != caller) continue;
    if (scores[place] >= score) return;
    last = place;
    break;
  }
  for (int place = 1; place <= 10; place++) {
    if (scores[place] >= score) continue;
    for (int j = last; j > place; j--) {
      scores[j] = scores[j - 1];
      names[j] = names[j - 1];
    }
    scores[place] = score;
    names[place] = NameCaseCopy(call.Record().UserName);
    return;
  }
}

int32_t UpdateTopTen(const Call& call, int32_t score, const ScoreEntry& entry) {
  WithScoreFilesLocked(call, [&] {
    // A crash in an earlier update may have left temporary files. The score
    // file is replaced last, so it holds the last whole update, and the
    // bulletins, written again from it below, come back in line with it.
    RemoveTemporaryCopies(ScoreFileName(call));
    ReadTopTen(call);
    RemoveBulletinLeftovers(call, CurrentGame().BulletinPath);
    if (entry.gamePoints) {
      if (std::optional<int32_t> stored = StoredMonthScore(call))
        score = static_cast<int32_t>(
            std::min<int64_t>(int64_t{*stored} + *entry.gamePoints, INT32_MAX));
    }
    const GameState& game = CurrentGame();
    std::vector<std::string> before(game.TopNames + 1, game.TopNames + 11);
    std::vector<int32_t> beforeScores(game.TopScores + 1, game.TopScores + 11);
    EnterTopTenScore(call, score);
    // While the clock is behind the file's month the file keeps that month.
    const std::string scoreFile = ScoreFileName(call);
    const int64_t kept = ScoreFileMonth(scoreFile) > MonthKey({.date = DateText(), .time = ""})
                             ? ModifiedTime(scoreFile)
                             : -1;
    WriteBulletins(call, scoreFile, game.BulletinPath, game.TopScores, game.TopNames);
    if (kept >= 0) SetModifiedTime(scoreFile, kept);
    // The league hears of a month only when it changed.
    if (before != std::vector<std::string>(game.TopNames + 1, game.TopNames + 11) ||
        beforeScores != std::vector<int32_t>(game.TopScores + 1, game.TopScores + 11))
      WriteLeaguePacket(game.TopScores, game.TopNames);
  });
  return score;
}

std::string DirectoryPart(const std::string& path) {
  size_t slash = path.find_last_of("\\/");
  return slash == std::string::npos ? "" : path.substr(0, slash + 1);
}

std::string AnsiBulletinName(const std::string& plainName) {
  size_t dot = plainName.find('.');
  if (dot == 8) return plainName.substr(0, 7) + "G" + plainName.substr(dot);
  if (dot != std::string::npos) return plainName.substr(0, dot) + "G" + plainName.substr(dot);
  if (plainName.size() < 8) return plainName + "G";
  return plainName.substr(0, 7) + "G";
}

BulletinTexts MakeBulletins(const Board& board, const std::string& bulletinPath,
                            const int32_t (&scores)[11],
                            const std::string (&names)[11], const UpdateMoment& when) {
  BulletinTexts texts =
      MakeTitledBulletins(board.doorName + " Top Ten Scores", scores, names, when);
  texts.records = bulletinPath + kCrLf;
  for (int place = 1; place <= 10; place++)
    texts.records += SignedText(scores[place]) + " ," + names[place] + kCrLf;
  return texts;
}

BulletinTexts MakeTitledBulletins(const std::string& title, const int32_t (&scores)[11],
                                  const std::string (&names)[11], const UpdateMoment& when) {
  int titleColumn = (80 - static_cast<int>(title.size())) / 2;
  std::string updated = "Last updated on " + when.date + " at " + when.time.substr(0, 5);
  int updatedColumn = (80 - static_cast<int>(updated.size())) / 2;
  std::string plainRule(79, '=');
  std::string ansiRule(79, '\xCD');

  BulletinTexts texts;
  texts.plain = std::string(std::max(titleColumn, 0), ' ') + title + kCrLf +
                std::string(std::max(updatedColumn, 0), ' ') + updated + kCrLf + plainRule +
                kCrLf;
  texts.ansi = kTitleColour + CursorForward(titleColumn) + title + kCrLf + kDateColour +
               CursorForward(updatedColumn) + updated + kCrLf + kRuleColour + ansiRule + kCrLf;
  for (int place = 1; place <= 10; place++) {
    std::string label = " " + std::to_string(place) + ". " + names[place];
    texts.plain += PlainPlaceLine(place, label, scores[place]) + kCrLf;
    texts.ansi += AnsiPlaceLine(place, label, scores[place]) + kCrLf;
  }
  texts.plain += plainRule + kCrLf;
  texts.ansi += kRuleColour + ansiRule + kCrLf;
  return texts;
}

void WriteBulletins(const Board& board, const std::string& scoreFile, const std::string& bulletinPath,
                    const int32_t (&scores)[11], const std::string (&names)[11]) {
  // One reading of the clock: the date and the time of one moment.
  UpdateMoment now{.date = DateText(), .time = TimeText()};
  BulletinTexts texts = MakeBulletins(board, bulletinPath, scores, names, now);

  // The score file last: whatever a crash interrupts, the score file is the
  // old one or every other file is already new.
  ReplaceFile(bulletinPath, texts.plain);
  ReplaceFile(AnsiBulletinPath(bulletinPath), texts.ansi);
  WriteWebBulletins(board, DirectoryPart(bulletinPath), texts.ansi, scores, names, now);
  ReplaceFile(scoreFile, texts.records);
}

}  // namespace klinkum::game
