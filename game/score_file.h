// The month's score file: line 1 the path of the plain bulletin, then ten
// records "score,name" for places 1 to 10, highest first.
//
// The file lives in the door's current directory as the trimmed FileStem +
// ".BUL". It is created with "0,NO NAME" records, rewritten with
// " 123 ,Name" records, read by the score lookup, the top-ten update and the
// display. Several nodes share it: the read-update-write of the top ten and
// the monthly reset run under one advisory lock on a lock file beside it, and
// every write replaces a file whole, so a reader never sees half of one.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "door/call.h"
#include "platform/files.h"

namespace klinkum::game {

// What the month's shared files are named after and show. A call gives it;
// the sysop's commands and the league run, which have no call, build it.
struct Board {
  Board(const Call& call)  // not explicit: a call is handed where a board is asked
      : stem(call.FileStem()), doorName(call.Record().DoorName), bbsName(call.Record().BbsName) {}
  Board(std::string stem, std::string doorName, std::string bbsName)
      : stem(std::move(stem)), doorName(std::move(doorName)), bbsName(std::move(bbsName)) {}
  std::string stem;      // the door's file stem, as configured
  std::string doorName;  // "Klinkum"
  std::string bbsName;   // the board's name, from its configuration
};

/// "Klinkum": FileStem without blanks at either end, the start of every
/// file name of the month's files.
std::string TrimmedStem(const Board& board);

/// "Klinkum.BUL": the trimmed stem + ".BUL".
std::string ScoreFileName(const Board& board);

/// A node that holds the lock longer than this is taken as stuck.
constexpr int kLockLimitSeconds = 30;

/// Takes the lock that serialises every change to the month's files
/// between nodes. While another node holds it the wait watches the line and
/// the time limits as every wait does (a hang-up ends the call with the drop
/// file written back); after kLockLimitSeconds it reports the stuck lock on
/// the local screen, leaves "Device Timeout" at Location::kLockWait for
/// PHAND.ERR and ends the call, the month's files untouched. Never returns
/// without the lock.
int LockScoreFiles(const Call& call);

/// Gives the lock back.
void UnlockScoreFiles(int handle);

/// Runs fn() holding the lock; the lock is given back however fn() ends.
template <class Fn>
void WithScoreFilesLocked(const Call& call, Fn&& fn) {
  int handle = LockScoreFiles(call);
  try {
    fn();
  } catch (...) {
    UnlockScoreFiles(handle);
    throw;
  }
  UnlockScoreFiles(handle);
}

/// The score of a record: the number before the first comma, blanks
/// ignored, as a 32-bit value (0 when there is none).
int32_t RecordScore(const std::string& record);

/// The score of the record whose name equals the caller's UserName ignoring case
/// (the last such record); 0 when the file or the record is missing. When
/// the file is there, the caller's UserName is brought into name case on the way.
int32_t LookUpMonthScore(Call& call);

/// The score the file holds now for the caller's UserName, found as the
/// lookup finds it; nothing when the file or the record is missing.
std::optional<int32_t> StoredMonthScore(const Call& call);

/// Places 1..10 from the score file's lines (line 1, the bulletin's path,
/// left out): a line without a comma, or a missing one, is score 0 and an
/// empty name.
void ParseTopTen(const std::vector<std::string>& lines, int32_t (&scores)[11],
                 std::string (&names)[11]);

/// Reads the top ten into CurrentGame().TopScores/TopNames and CurrentGame().BulletinPath.
/// A missing file, or one shorter than 10 bytes, is created afresh first.
/// The caller holds the lock.
void ReadTopTen(const Board& board);

/// "YYYY-MM" of the score file's last write; empty when it is missing.
std::string ScoreFileMonth(const std::string& scoreFile);

/// "YYYY-MM", the month the board is in: the clock's, or the score file's
/// when the clock is behind it (a month never goes backwards).
std::string CurrentBoardMonth(const std::string& scoreFile);

/// When the score file is missing or was last written in a month before the
/// clock's, deletes it, both bulletins and the web files of the current
/// directory; a finished month's top ten is kept in the history first. A
/// clock behind the file's month resets nothing and is logged.
void MonthlyCheck(const Call& call);

}  // namespace klinkum::game
