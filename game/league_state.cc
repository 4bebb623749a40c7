/*
 * Keeps a league's snapshots in one vector sorted by board, then month, and turns it into the text
 * of KlinkumL.DAT and back. Before is the one order: ApplySnapshot searches and inserts by it, and
 * ParseState refuses text that departs from it, so the binary search still holds after a load. The
 * month functions compute on a plain count of months, and LeagueTopTen ranks the rows of one month
 * across the boards.
 */
#include "game/league_state.h"

#include <algorithm>
#include <cstdio>

#include "game/league_settings.h"

namespace klinkum::game {

namespace {

const std::string kStateMagic = "Klinkum league state 1";

// Months compare as text, which is time order because a key is four digits, a dash and two digits:
// "2024-09" comes before "2024-10".
bool Before(const BoardMonth& a, int board, const std::string& month) {
  return a.board != board ? a.board < board : a.month < month;
}

}  // namespace

bool ApplySnapshot(LeagueState& state, const LeaguePacket& packet) {
  auto& kept = state.snapshots;
  // The first snapshot not before the packet is either its own board and month or the place to
  // insert it.
  auto at = std::lower_bound(kept.begin(), kept.end(), packet, [](const BoardMonth& a, const LeaguePacket& p) {
    return Before(a, p.board, p.month);
  });
  if (at != kept.end() && at->board == packet.board && at->month == packet.month) {
    if (packet.sequence <= at->sequence) return false;
    at->sequence = packet.sequence;
    at->rows = packet.rows;
    return true;
  }
  kept.insert(at, BoardMonth{packet.board, packet.month, packet.sequence, packet.rows});
  return true;
}

std::string StateText(const LeagueState& state) {
  std::string text = kStateMagic + "\nLeague " + std::to_string(state.league) + "\n";
  for (const BoardMonth& snapshot : state.snapshots) {
    text += "Snapshot " + std::to_string(snapshot.board) + " " + snapshot.month + " " +
            std::to_string(snapshot.sequence) + " " + std::to_string(snapshot.rows.size()) + "\n";
    for (const LeagueRow& row : snapshot.rows)
      text += std::to_string(row.score) + " " + row.name + "\n";
  }
  return text;
}

// The old contents of `state` are lost whatever the result, and on false it may hold the snapshots
// read so far.
bool ParseState(const std::string& text, LeagueState& state) {
  // Each snapshot is read back as the packet it came from would be.
  state = {};
  std::vector<std::string> lines;
  for (size_t start = 0; start < text.size();) {
    size_t end = text.find('\n', start);
    // The last line needs its newline too, so a text cut off within a line is refused.
    if (end == std::string::npos) return false;
    lines.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  if (lines.size() < 2 || lines[0] != kStateMagic || lines[1].compare(0, 7, "League ") != 0)
    return false;
  long long league = PlainNumber(lines[1].substr(7), 0, kLargestNumber);
  if (league < 0) return false;
  state.league = static_cast<int>(league);
  for (size_t i = 2; i < lines.size();) {
    int board = 0;
    char month[8] = {};
    long long sequence = 0;
    unsigned rows = 0;
    // %7s fills `month` with room for its end byte. With i = 2 and 3 rows there must be at least 6
    // lines.
    if (std::sscanf(lines[i].c_str(), "Snapshot %d %7s %lld %u", &board, month, &sequence, &rows) != 4 ||
        rows > kMostRows || i + 1 + rows > lines.size())
      return false;
    // League 1 and the zero signature just complete the packet's form; neither is taken into the
    // state.
    std::string packet = "Klinkum league packet 1\nLeague 1\nBoard " + std::to_string(board) +
                         "\nMonth " + month + "\nSequence " + std::to_string(sequence) +
                         "\nRows " + std::to_string(rows) + "\n";
    for (unsigned r = 0; r < rows; r++) packet += lines[i + 1 + r] + "\n";
    packet += "Signature " + std::string(128, '0') + "\n";
    PacketRead read = ParsePacket(packet);
    if (!read.ok) return false;
    // Strictly ascending, so a second snapshot of the same board and month is refused too.
    if (!state.snapshots.empty() && !Before(state.snapshots.back(), read.packet.board, read.packet.month))
      return false;
    state.snapshots.push_back(
        {read.packet.board, read.packet.month, read.packet.sequence, read.packet.rows});
    i += 1 + rows;
  }
  // Only the text this program writes: a damaged line is no state.
  return StateText(state) == text;
}

namespace {

std::string MonthKeyOf(int months) {
  char key[16];
  std::snprintf(key, sizeof key, "%04d-%02d", months / 12, months % 12 + 1);
  return key;
}

// January is month 0 of its year: "2024-12" is 24299, and 24300 turns back into "2025-01".
int MonthCount(const std::string& month) {
  return std::stoi(month.substr(0, 4)) * 12 + std::stoi(month.substr(5, 2)) - 1;
}

}  // namespace

std::string OldestMonthKept(const std::string& month) {
  return IsMonthKey(month) ? MonthKeyOf(MonthCount(month) - kMonthsKept) : "";
}

void DropOldMonths(LeagueState& state, const std::string& month) {
  // Checked first, as MonthCount needs digits in their places.
  if (!IsMonthKey(month)) return;
  const std::string oldest = OldestMonthKept(month), newest = MonthKeyOf(MonthCount(month) + 1);
  // Both ends stay: for "2024-12" that is "2023-12" to "2025-01".
  std::erase_if(state.snapshots,
                [&](const BoardMonth& s) { return s.month < oldest || s.month > newest; });
}

std::vector<LeaguePlace> LeagueTopTen(const LeagueState& state, const std::string& month,
                                      size_t count) {
  std::vector<LeaguePlace> places;
  for (const BoardMonth& snapshot : state.snapshots) {
    if (snapshot.month != month) continue;
    for (const LeagueRow& row : snapshot.rows) places.push_back({row.score, row.name, snapshot.board});
  }
  auto better = [](const LeaguePlace& a, const LeaguePlace& b) {
    if (a.score != b.score) return a.score > b.score;
    if (a.board != b.board) return a.board < b.board;
    return a.name < b.name;
  };
  // partial_sort needs a middle within the vector, so a month with few rows gives a shorter list.
  size_t kept = std::min(count, places.size());
  std::partial_sort(places.begin(), places.begin() + kept, places.end(), better);
  places.resize(kept);
  return places;
}

}  // namespace klinkum::game
