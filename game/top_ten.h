// The month's top ten: the score file and both bulletins.
//
// At the end of every game the caller's monthly score is entered into the
// top ten read from the score file, and the score file, a plain bulletin
// and an ANSI-colour bulletin are written from the result, all under the
// score files' lock. Each file is replaced in one step, the score file
// after both bulletins, so that after a crash the score file holds the last
// whole update; the next update removes the crashed one's temporary files
// and writes the bulletins again from the score file. The web page, its
// block and the JSON file (top_ten_web.h) go with the bulletins, before the
// score file.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "door/call.h"
#include "game/score_file.h"

namespace klinkum::game {

struct ScoreEntry {
  /// This game's points: when the file holds the caller's record now, they
  /// go on top of it, so a game of the same name on another node since this
  /// one started is not lost. Without them `score` is entered as it is.
  std::optional<int32_t> gamePoints;
};

/// Enters the caller's monthly score into the top ten and rewrites the
/// score file and both bulletins; the monthly score entered.
int32_t UpdateTopTen(const Call& call, int32_t score, const ScoreEntry& entry = {});

/// Enters `score` for the caller's UserName into CurrentGame().TopScores/TopNames: a
/// listed caller moves up only with a higher score, a new one enters only
/// above some place; the list stays sorted and lists each caller once.
void EnterTopTenScore(const Call& call, int32_t score);

/// The directory part of a bulletin's path, up to and including its last
/// "\\" or "/" (a DOS path or a Linux one); empty for a bare file name.
std::string DirectoryPart(const std::string& path);

/// The ANSI bulletin's file name for the plain bulletin's file name
/// ("Klinkum.BLT" gives "KlinkumG.BLT", "TOPTEN" gives "TOPTENG").
std::string AnsiBulletinName(const std::string& plainName);

/// The moment an update stands for, as the bulletins show it.
struct UpdateMoment {
  std::string date;  // "MM-DD-YYYY"
  std::string time;  // "HH:MM:SS"
};

/// What one update writes, before it goes to the files.
struct BulletinTexts {
  std::string plain;
  std::string ansi;
  std::string records;  // the score file
};

/// The two bulletins and the score file for places 1..10, dated `when`.
BulletinTexts MakeBulletins(const Board& board, const std::string& bulletinPath,
                            const int32_t (&scores)[11],
                            const std::string (&names)[11], const UpdateMoment& when);

/// The two bulletins alone (no score file) under `title`, places 1..10
/// labelled with `names`.
BulletinTexts MakeTitledBulletins(const std::string& title, const int32_t (&scores)[11],
                                  const std::string (&names)[11], const UpdateMoment& when);

/// Writes the plain bulletin at `bulletinPath`, the ANSI bulletin and the
/// web files beside it, and the score file last, from places 1..10 of the
/// arrays.
void WriteBulletins(const Board& board, const std::string& scoreFile, const std::string& bulletinPath,
                    const int32_t (&scores)[11], const std::string (&names)[11]);

}  // namespace klinkum::game
