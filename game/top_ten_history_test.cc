/*
 * Checks what a finished month leaves behind: its files in the history directory and its line in
 * the hall of fame. Most tests hand made-up score lines and a fixed last-write time straight to
 * the keeping function, so the expected months do not depend on the clock. The last one goes the
 * whole way instead, from a game's update through the monthly check, with the date moved into the
 * next month between the two.
 */
#include "game/top_ten_history.h"

#include <gtest/gtest.h>

#include <ctime>
#include <filesystem>
#include <regex>

#include "dropfiles/caller_record.h"
#include "game/game_test_fixture.h"
#include "game/score_file.h"
#include "game/top_ten_web.h"
#include "platform/fake/fake_platform.h"
#include "platform/files.h"

namespace klinkum::game {

namespace {

// A score file's lines with `winner` at place 1 (none: an empty month).
std::vector<std::string> ScoreFileLines(int score, const std::string& winner) {
  std::vector<std::string> lines = {"Klinkum.BLT"};
  if (score > 0) lines.push_back(" " + std::to_string(score) + " ," + winner);
  while (lines.size() < 11) lines.push_back(" 0 ,NO NAME");
  return lines;
}

// A directory is listed in no fixed order, so the names are sorted before they are compared.
// Without the directory the list is empty, where the iterator would throw.
std::vector<std::string> HistoryFiles() {
  std::vector<std::string> names;
  if (!std::filesystem::exists("history")) return names;
  for (const auto& entry : std::filesystem::directory_iterator("history"))
    names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

}  // namespace

class KeepFinishedMonthTest : public GameTest {};

TEST_F(KeepFinishedMonthTest, ListsEachMonthsWinnerNewestFirstOnce) {
  // The months arrive as November, December, October, so the order expected below can only come
  // from sorting by month, not from the order of the calls.
  KeepFinishedMonth(call, ScoreFileLines(700, "Tom"), {"11-30-2026", "23:59:58"});
  KeepFinishedMonth(call, ScoreFileLines(500, "Ann <b>"), {"12-02-2026", "10:00:00"});
  KeepFinishedMonth(call, ScoreFileLines(300, "Bob \x8E"), {"10-15-2026", "08:00:00"});
  // The same month again (a month change cut short and done anew).
  KeepFinishedMonth(call, ScoreFileLines(710, "Tom"), {"11-30-2026", "23:59:59"});
  // November has one line, with 710 in place of 700: the second run replaced the entry instead of
  // adding another.
  EXPECT_EQ(Slurp("KlinkumH.BLT"),
            "                              Klinkum Hall Of Fame\r\n" + std::string(79, '=') +
                "\r\n  Month         Score  Winner\r\n"
                "  2026-12         500  Ann <b>\r\n"
                "  2026-11         710  Tom\r\n"
                "  2026-10         300  Bob \x8E\r\n" +
                std::string(79, '=') + "\r\n");
  std::string page = Slurp("KlinkumH.html");
  EXPECT_NE(page.find("<tr><td><a href=\"history/2026-12.html\">2026-12</a></td>"
                      "<td>Ann &lt;b&gt;</td><td class=\"score\">500</td></tr>\n"
                      "<tr><td><a href=\"history/2026-11.html\">"),
            std::string::npos)
      << page;
  // Byte 8E is an A with diaeresis in code page 437. The page holds it as the UTF-8 pair C3 84,
  // while the plain file above keeps the single byte.
  EXPECT_NE(page.find("<td>Bob \xC3\x84</td>"), std::string::npos);
  // Built in sorted order already, months rising and extensions alphabetical, to match the sorted
  // listing.
  std::vector<std::string> expected;
  for (const char* month : {"2026-10", "2026-11", "2026-12"})
    for (const char* kind : {".ans", ".html", ".json", ".txt"}) expected.push_back(month + std::string(kind));
  EXPECT_EQ(HistoryFiles(), expected);
  EXPECT_NE(Slurp("history/2026-11.txt").find("Last updated on 11-30-2026 at 23:59"),
            std::string::npos);
  EXPECT_NE(Slurp("history/2026-11.json").find("\"updated\": \"2026-11-30T23:59:59\""),
            std::string::npos);
}

// A month the sysop ended by hand, then at its own end: both parts stay,
// and the hall of fame keeps the better winner.
TEST_F(KeepFinishedMonthTest, APartEndedByHandIsNeverWrittenOver) {
  // The two parts take the numbers 1 and 2 in the order of the calls; the month's own end then
  // uses the name without a number.
  KeepFinishedMonth(call, ScoreFileLines(900, "Early"), {"11-10-2026", "12:00:00"}, {.part = true});
  KeepFinishedMonth(call, ScoreFileLines(400, "Middle"), {"11-20-2026", "12:00:00"}, {.part = true});
  KeepFinishedMonth(call, ScoreFileLines(600, "Late"), {"11-30-2026", "23:59:59"});
  std::vector<std::string> expected;
  for (const char* base : {"2026-11", "2026-11.1", "2026-11.2"})
    for (const char* kind : {".ans", ".html", ".json", ".txt"}) expected.push_back(base + std::string(kind));
  // Needed here because "2026-11.1.ans" sorts before "2026-11.ans": a digit comes before a letter.
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(HistoryFiles(), expected);
  EXPECT_NE(Slurp("history/2026-11.1.txt").find("Early"), std::string::npos);
  EXPECT_NE(Slurp("history/2026-11.2.txt").find("Middle"), std::string::npos);
  EXPECT_NE(Slurp("history/2026-11.txt").find("Late"), std::string::npos);
  // The 900 of the first part outlasts both the 400 and the 600 that came after it.
  EXPECT_NE(Slurp("KlinkumH.BLT").find("  2026-11         900  Early\r\n"), std::string::npos)
      << Slurp("KlinkumH.BLT");
}

TEST_F(KeepFinishedMonthTest, AMonthWithoutAScoreLeavesNothing) {
  // Place 1 reads "0 ,NO NAME", so the function returns before it creates the directory or touches
  // the hall of fame.
  KeepFinishedMonth(call, ScoreFileLines(0, ""), {"11-30-2026", "23:59:58"});
  EXPECT_FALSE(std::filesystem::exists("history"));
  EXPECT_FALSE(std::filesystem::exists("KlinkumH.BLT"));
  EXPECT_FALSE(std::filesystem::exists("KlinkumH.html"));
}

// The month change: the history first, then the month's files go, the web
// files with them.
TEST_F(KeepFinishedMonthTest, TheMonthlyResetKeepsTheMonthAndDeletesItsWebFiles) {
  // Entered in capitals, but listed as "Ada" in the hall of fame at the end, because the top ten
  // stores the name in name case.
  TheCaller().UserName = "ADA";
  UpdateTopTen(call, 33);
  // The month expected in the history is taken from the real clock, before the fake date is set.
  std::time_t now = std::time(nullptr);
  std::tm local = *std::localtime(&now);
  char month[16];
  std::strftime(month, sizeof month, "%Y-%m", &local);
  // Moves to one second past midnight on the first of the next month. tm_mon counts from 0, so + 2
  // gives the next month counted from 1: November, 10, gives 12. December, 11, becomes month 1 of
  // the following year.
  SetFakeDateTime(local.tm_year + 1900 + (local.tm_mon == 11 ? 1 : 0), local.tm_mon == 11 ? 1 : local.tm_mon + 2, 1, 0, 0, 1);
  // Read now, because the monthly check deletes this file and the history page is compared with it
  // below.
  std::string page = Slurp("Klinkum.inc.html");
  MonthlyCheck(call);
  for (const char* gone : {"Klinkum.BUL", "Klinkum.BLT", "KlinkumG.BLT", "Klinkum.html",
                           "Klinkum.inc.html", "Klinkum.json"})
    EXPECT_FALSE(std::filesystem::exists(gone)) << gone;
  for (const char* kept : {"header.html", "footer.html", "klinkum.css", "KlinkumH.BLT"})
    EXPECT_TRUE(std::filesystem::exists(kept)) << kept;
  // One month kept once: the .txt, .ans, .html and .json files.
  EXPECT_EQ(HistoryFiles().size(), 4u);
  std::string history = Slurp("history/" + std::string(month) + ".html");
  // The block of the month's last update; only the minute of its date line
  // may differ.
  auto undated = [](const std::string& text) {
    return std::regex_replace(text, std::regex("Last updated on [^<]*"), "");
  };
  EXPECT_NE(undated(history).find(undated(page)), std::string::npos) << history;
  // The ten spaces before 33 are the two that separate the columns and eight that fill the score
  // to 10 columns.
  EXPECT_NE(Slurp("KlinkumH.BLT").find("  " + std::string(month) + "          33  Ada\r\n"),
            std::string::npos);
}

}  // namespace klinkum::game
