// The months gone by: when a new month starts, the finished month's top ten
// is kept as history/YYYY-MM.txt, .ans, .html and .json (the plain and ANSI
// bulletins, the page and the JSON file as its last update left them), and
// its winner joins the hall of fame, KlinkumH.BLT (plain) and KlinkumH.html,
// newest month first. The game never reads the history; the hall of fame
// reads back only its own plain file to add the new month.
#pragma once

#include <string>
#include <vector>

#include "door/call.h"
#include "game/score_file.h"
#include "game/top_ten.h"

namespace klinkum::game {

struct KeepOptions {
  /// A part of a month the sysop ended by hand: kept as YYYY-MM.N (the
  /// first free N) so that the month's own end does not write over it.
  bool part = false;
};

/// Keeps the month of the score file's `lines`, last written at `lastWrite`.
/// A month whose top ten has no score above 0 leaves nothing. Doing it again
/// for the same month writes the same files. The hall of fame keeps the
/// month's best winner. The caller holds the lock.
void KeepFinishedMonth(const Board& board, const std::vector<std::string>& lines,
                       const UpdateMoment& lastWrite, const KeepOptions& options = {});

/// "KlinkumH.BLT" and "KlinkumH.html", beside the score file.
std::string HallOfFameName(const Board& board);
std::string HallOfFamePageName(const Board& board);

}  // namespace klinkum::game
