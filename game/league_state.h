// What a board knows of its league: the newest snapshot of every board and
// month, kept in KlinkumL.DAT in the door's directory.
//
// A snapshot replaces that board's rows for that month whole; one whose
// sequence is not above the kept one changes nothing, so a packet applied
// twice, or an old one after a new one, leaves the state as it was. The
// file is plain text, rewritten whole (temporary file and rename) by
// league runs, which take KlinkumL.LCK first.
#pragma once

#include <string>
#include <vector>

#include "game/league_packet.h"

namespace klinkum::game {

inline constexpr char kLeagueStateName[] = "KlinkumL.DAT";
inline constexpr char kLeagueLockName[] = "KlinkumL.LCK";
/// Months kept before the current one; older snapshots are dropped.
inline constexpr int kMonthsKept = 12;

struct BoardMonth {
  int board = 0;
  std::string month;
  long long sequence = 0;
  std::vector<LeagueRow> rows;
};

struct LeagueState {
  int league = 0;
  std::vector<BoardMonth> snapshots;  // by board, then month
};

/// Takes the packet's snapshot when its sequence is newer than the one kept
/// for its board and month; true when it did.
bool ApplySnapshot(LeagueState& state, const LeaguePacket& packet);

/// The state as KlinkumL.DAT holds it.
std::string StateText(const LeagueState& state);

/// KlinkumL.DAT's text read back; false for a text it did not write.
bool ParseState(const std::string& text, LeagueState& state);

/// Drops the snapshots of months more than kMonthsKept before `month` and
/// of months after the one after it: the state holds what it shows.
void DropOldMonths(LeagueState& state, const std::string& month);

/// The oldest month a state keeps beside `month` (kMonthsKept before it),
/// empty for a text that is no month.
std::string OldestMonthKept(const std::string& month);

struct LeaguePlace {
  int32_t score = 0;
  std::string name;
  int board = 0;
};

/// The month's best `count` rows of the whole league, highest first; ties
/// by board, then name, so that every board ranks them alike.
std::vector<LeaguePlace> LeagueTopTen(const LeagueState& state, const std::string& month,
                                      size_t count = 10);

}  // namespace klinkum::game
