/*
 * Reads, creates and retires the month's shared score file. Its lines are split at the first comma
 * into a score and a name, which land in the arrays of CurrentGame() or come back as one caller's
 * score. The lock is taken by polling in short pauses, so a waiting call goes on being served.
 * MonthlyCheck takes the lock itself, while ReadTopTen relies on its caller holding it. Months are
 * compared as "YYYY-MM" text, whose alphabetical order is their order in time.
 */
#include "game/score_file.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "door/call.h"
#include "door/end_call.h"
#include "door/time_limits.h"
#include "game/game_state.h"
#include "game/numbers.h"
#include "game/top_ten.h"
#include "game/top_ten_history.h"
#include "game/top_ten_web.h"
#include "platform/clock.h"
#include "platform/errors.h"
#include "platform/files.h"
#include "platform/text.h"
#include "screen/door_log.h"
#include "screen/error_trap.h"

namespace klinkum::game {

// Trims spaces only and keeps those inside: for "  AB " first is 2 and the last non-blank is 3, so
// two characters are taken. A stem of nothing but blanks has to return early, because substr()
// throws when it starts at npos.
std::string TrimmedStem(const Board& board) {
  const std::string& stem = board.stem;
  size_t first = stem.find_first_not_of(' ');
  if (first == std::string::npos) return "";
  return stem.substr(first, stem.find_last_not_of(' ') - first + 1);
}

namespace {

// A node holds the lock for the few milliseconds an update takes; a step
// this short keeps a hang-up noticed well within a tenth of a second.
constexpr int kLockStepMilliseconds = 25;

[[noreturn]] void EndForStuckLock(const std::string& lockFile) {
  NoteCallOutcome(lockFile + " held too long by another node");
  ShowErrorBanner(lockFile + " held too long by another node", false);
  EndCall("N", {.error = Error::kDeviceTimeout, .location = Location::kLockWait});
}

// Ten records of 11 bytes each put a fresh file well over the 10 bytes below which ReadTopTen
// discards one.
std::string FreshScoreFile(const Board& board) {
  std::string text = board.stem + ".BLT\r\n";
  for (int i = 0; i < 10; i++) text += "0,NO NAME\r\n";
  return text;
}

}  // namespace

std::string ScoreFileName(const Board& board) { return TrimmedStem(board) + ".BUL"; }

int LockScoreFiles(const Call& call) {
  const std::string lockFile = TrimmedStem(call) + ".LCK";
  int32_t idleStart = 0;
  // Only the pauses are counted, 25 ms each, so the 30000 ms limit is reached after 1200 of them.
  // The lock is tried before the limit is tested, which gives one last attempt when the time is
  // up.
  for (int waited = 0;; waited += kLockStepMilliseconds) {
    int handle = TryLockFile(lockFile);
    if (handle >= 0) return handle;
    if (waited >= kLockLimitSeconds * 1000) EndForStuckLock(lockFile);
    // A wait like any other: the caller may hang up or run out of time.
    idleStart = PauseInCall(kLockStepMilliseconds, idleStart).idleStart;
  }
}

void UnlockScoreFiles(int handle) { UnlockFile(handle); }

int32_t RecordScore(const std::string& record) {
  // Without a comma find() gives npos and the whole record is read as the number. The range is
  // tested on the double, before the cast, because converting an out-of-range double to int32_t is
  // undefined: 99999999999 becomes INT32_MAX here.
  double value = std::nearbyint(LeadingNumber(record.substr(0, record.find(','))));
  if (value >= 2147483647.0) return INT32_MAX;
  if (value <= -2147483648.0) return INT32_MIN;
  return static_cast<int32_t>(value);
}

int32_t LookUpMonthScore(Call& call) {
  if (!FileExists(ScoreFileName(call))) return 0;
  call.NameCaseUserName();
  return StoredMonthScore(call).value_or(0);
}

std::optional<int32_t> StoredMonthScore(const Call& call) {
  std::string name = ScoreFileName(call);
  if (!FileExists(name)) return std::nullopt;
  std::vector<std::string> lines = ReadTextLines(name);
  std::string wanted = UpperAscii(call.Record().UserName);
  // Stays unset until a record matches, so a stored score of 0 can be told from no record. The
  // loop runs on after a match, which is how the last equal name wins.
  std::optional<int32_t> score;
  // Line 1 is the bulletin's path, never a record.
  for (size_t i = 1; i < lines.size(); i++) {
    size_t comma = lines[i].find(',');
    if (comma == std::string::npos) continue;
    if (UpperAscii(lines[i].substr(comma + 1)) == wanted) score = RecordScore(lines[i]);
  }
  return score;
}

void ReadTopTen(const Board& board) {
  std::string name = ScoreFileName(board);
  // Deleting the short file turns it into a missing one, so the single creation step below serves
  // both cases.
  if (FileExists(name) && FileLength(name) < 10) {
    DeleteFile(name);
  }
  if (!FileExists(name)) ReplaceFile(name, FreshScoreFile(board));

  std::vector<std::string> lines = ReadTextLines(name);
  CurrentGame().BulletinPath = lines.empty() ? "" : lines[0];
  ParseTopTen(lines, CurrentGame().TopScores, CurrentGame().TopNames);
}

void ParseTopTen(const std::vector<std::string>& lines, int32_t (&scores)[11],
                 std::string (&names)[11]) {
  for (size_t place = 1; place <= 10; place++) {
    scores[place] = 0;
    names[place].clear();
    if (place >= lines.size()) continue;
    size_t comma = lines[place].find(',');
    if (comma == std::string::npos) continue;
    scores[place] = RecordScore(lines[place]);
    names[place] = lines[place].substr(comma + 1);
  }
}

std::string ScoreFileMonth(const std::string& scoreFile) {
  if (FindFirstFile(scoreFile, 0) != 0) return "";
  const auto [month, day, year] = FoundFileDate();
  char key[16];
  std::snprintf(key, sizeof key, "%04d-%02d", year, month);
  return key;
}

std::string CurrentBoardMonth(const std::string& scoreFile) {
  // A missing file gives an empty string, which sorts before any month, so the clock's month wins.
  // With the file at "2024-03" and the clock at "2024-02" the result is "2024-03".
  return std::max(ScoreFileMonth(scoreFile), MonthKey({.date = DateText(), .time = ""}));
}

void MonthlyCheck(const Call& call) {
  // The comparison and the deletion share one hold of the lock; otherwise another node could save
  // a new score between them and lose it.
  WithScoreFilesLocked(call, [&] {
  std::string name = ScoreFileName(call);
  bool found = FindFirstFile(name, 0) == 0;
  bool reset = !found;
  UpdateMoment lastWrite;
  if (found) {
    const auto [month, day, year] = FoundFileDate();
    const auto [hour, minute, second] = FoundFileTime();
    char date[32], time[32];
    std::snprintf(date, sizeof date, "%02d-%02d-%04d", month, day, year);
    std::snprintf(time, sizeof time, "%02d:%02d:%02d", hour, minute, second);
    lastWrite = {.date = date, .time = time};
    // The year counts too: last year's scores are not this month's.
    const std::string fileMonth = MonthKey(lastWrite);
    const std::string clockMonth = MonthKey({.date = DateText(), .time = ""});
    // Zero padding makes the text comparison right across a year's end: "2023-12" is less than
    // "2024-01".
    reset = fileMonth < clockMonth;
    // A clock put back must not end the month its games were played in.
    if (fileMonth > clockMonth)
      LogCallNote("the clock (" + DateText() + " " + TimeText() + ") is behind " + name +
                  "'s month " + fileMonth + ": the month is kept");
  }
  if (reset) {
    if (found && FileLength(name) >= 10) KeepFinishedMonth(call, ReadTextLines(name), lastWrite);
    // The score file goes last: a crash on the way leaves it old, and the
    // next game keeps the month and resets again.
    std::string plain = TrimmedStem(call) + ".BLT";
    for (const std::string& file : {plain, AnsiBulletinName(plain), WebPageName(call),
                                    WebBlockName(call), WebJsonName(call), name})
      DeleteFile(file);
  }
  });
}

}  // namespace klinkum::game
