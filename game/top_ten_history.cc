/*
 * Turns a finished month's score lines into four files of its own and an entry in the hall of
 * fame. The lines are parsed into places 1 to 10 and rendered by the code that also makes the
 * running month's bulletins, dated with the last write. The hall of fame is then read from its
 * plain file, changed in memory and written back as text and as a page. That text is storage as
 * well as display, so its writer and reader must agree on the columns.
 */
#include "game/top_ten_history.h"

#include <cstdio>
#include <cstdlib>
#include <map>

#include "door/call.h"
#include "game/score_file.h"
#include "game/top_ten_web.h"
#include "platform/files.h"
#include "platform/text.h"

namespace klinkum::game {

namespace {

// Used both as the path on disk and in the hall of fame's links, so the page has to lie beside
// this directory.
const std::string kHistoryDirectory = "history/";

struct Winner {
  int32_t score = 0;
  std::string name;
};

// Newest month first: "YYYY-MM" sorts as the months do.
using HallOfFame = std::map<std::string, Winner, std::greater<>>;

// A line of the plain hall of fame: "  YYYY-MM  " + the score in 10
// columns + "  " + the name, which comes last so it reads back whole.
constexpr size_t kScoreColumn = 11;
// Counted from 0: 2 spaces, 7 for the month and 2 spaces put the score at 11; its 10 columns and 2
// more spaces put the name at 23.
constexpr size_t kNameColumn = 23;

// An int32_t of 0 or more has at most 10 digits, so the name keeps its column even for the largest
// score.
std::string HallLine(const std::string& month, const Winner& winner) {
  char score[16];
  std::snprintf(score, sizeof score, "%10d", static_cast<int>(winner.score));
  return "  " + month + "  " + score + "  " + winner.name;
}

// Checks the shape alone, digits around a dash at index 4, which is enough to tell a month's line
// from the title, the rules and the heading.
bool IsMonthKey(const std::string& text) {
  if (text.size() != 7 || text[4] != '-') return false;
  for (size_t i = 0; i < 7; i++)
    if (i != 4 && (text[i] < '0' || text[i] > '9')) return false;
  return true;
}

// A missing file gives an empty hall. If a month stands on two lines, the later one counts.
HallOfFame ReadHallOfFame(const Board& board) {
  HallOfFame hall;
  if (!FileExists(HallOfFameName(board))) return hall;
  for (const std::string& line : ReadTextLines(HallOfFameName(board))) {
    // The length is tested first because substr throws when it starts past the end of the line. A
    // line of exactly 23 characters passes and has an empty name.
    if (line.size() < kNameColumn || !IsMonthKey(line.substr(2, 7))) continue;
    hall[line.substr(2, 7)] = {
        .score = static_cast<int32_t>(std::atol(line.substr(kScoreColumn, 10).c_str())),
        .name = line.substr(kNameColumn)};
  }
  return hall;
}

std::string HallOfFameTitle(const Board& board) { return board.doorName + " Hall Of Fame"; }

// The title is centred in 80 columns: "Klinkum Hall Of Fame" has 20 characters and gets 30 spaces.
// A title wider than that starts at the left edge.
std::string HallOfFameText(const Board& board, const HallOfFame& hall) {
  std::string title = HallOfFameTitle(board);
  std::string rule(79, '=');
  std::string text = std::string(std::max(0, (80 - static_cast<int>(title.size())) / 2), ' ') +
                     title + kCrLf + rule + kCrLf + "  Month         Score  Winner" + kCrLf;
  for (const auto& [month, winner] : hall) text += HallLine(month, winner) + kCrLf;
  return text + rule + kCrLf;
}

std::string HallOfFameBlock(const HallOfFame& hall) {
  std::string block =
      "<table class=\"klinkum-hall-of-fame\">\n"
      "<thead><tr><th>Month</th><th>Winner</th><th class=\"score\">Score</th></tr></thead>\n"
      "<tbody>\n";
  for (const auto& [month, winner] : hall)
    block += "<tr><td><a href=\"" + kHistoryDirectory + month + ".html\">" + month +
             "</a></td><td>" + HtmlEscaped(winner.name) + "</td><td class=\"score\">" +
             std::to_string(winner.score) + "</td></tr>\n";
  return block + "</tbody>\n</table>\n";
}

}  // namespace

std::string HallOfFameName(const Board& board) { return TrimmedStem(board) + "H.BLT"; }
std::string HallOfFamePageName(const Board& board) { return TrimmedStem(board) + "H.html"; }

void KeepFinishedMonth(const Board& board, const std::vector<std::string>& lines,
                       const UpdateMoment& lastWrite, const KeepOptions& options) {
  // Eleven entries, so that the index is the place; index 0 is not a place.
  int32_t scores[11] = {};
  std::string names[11];
  ParseTopTen(lines, scores, names);
  // The list is sorted: without a score at place 1 nobody played.
  if (scores[1] <= 0) return;

  std::string month = MonthKey(lastWrite);
  std::string base = kHistoryDirectory + month;
  MakeDirectory(kHistoryDirectory);
  // With 2026-11.1.txt on disk the loop ends at 2026-11.2. The .txt is the first of the four files
  // written below, so a number counts as taken even if a crash kept the others from being written.
  if (options.part) {
    int part = 1;
    do base = kHistoryDirectory + month + "." + std::to_string(part++);
    while (FileExists(base + ".txt"));
  }
  // The code below picks these by index, so the order here must match the writes.
  const std::string files[] = {base + ".txt", base + ".ans", base + ".html", base + ".json",
                               HallOfFameName(board), HallOfFamePageName(board)};
  // What a crash in an earlier month change left.
  for (const std::string& file : files) RemoveTemporaryCopies(file);
  RemoveWebLeftovers(board, "");

  BulletinTexts texts =
      MakeBulletins(board, lines.empty() ? "" : lines[0], scores, names, lastWrite);
  ReplaceFile(files[0], texts.plain);
  ReplaceFile(files[1], texts.ansi);
  ReplaceWebFile(files[2], [&] {
    return WholePage(board, "", BulletinBlock(texts.ansi),
                     {.title = board.doorName + " Top Ten Scores", .when = lastWrite,
                      .inHistory = true});
  });
  ReplaceFile(files[3], TopTenJson(board, scores, names, lastWrite));

  // Read before the plain file is replaced, since that file is the only source of the earlier
  // months. With 900 stored, a 600 changes nothing; an equal score takes the new name.
  HallOfFame hall = ReadHallOfFame(board);
  // A month ended by hand and then at its end has two winners: the best stays.
  if (hall.count(month) == 0 || hall[month].score <= scores[1]) hall[month] = {.score = scores[1], .name = names[1]};
  ReplaceFile(files[4], HallOfFameText(board, hall));
  ReplaceWebFile(files[5], [&] {
    return WholePage(board, "", HallOfFameBlock(hall),
                     {.title = HallOfFameTitle(board), .when = lastWrite});
  });
}

}  // namespace klinkum::game
