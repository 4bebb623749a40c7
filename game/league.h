// The league: one top ten across many boards, carried as signed packets by
// the boards' own mail network. The door only writes and reads files in
// the directories the sysop's mailer serves.
//
// After a game that changed the board's month the game writes one packet
// of the whole month into Outbound (and keeps the same packet as
// KlinkumL.OWN, so the board's own rows count without travelling). A
// league run applies every packet in Inbound, refuses to Inbound/bad/ what
// it cannot trust, forwards on the coordinator, and writes the league's
// bulletins. A board without league.cfg does none of this.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace klinkum::game {

inline constexpr char kLeagueKeyName[] = "league.key";
inline constexpr char kSequenceName[] = "KlinkumL.SEQ";
inline constexpr char kOwnPacketName[] = "KlinkumL.OWN";
inline constexpr char kFaultsName[] = "KlinkumL.FLT";
inline constexpr char kLeagueBulletinName[] = "KlinkumL.BLT";
inline constexpr char kLeagueAnsiBulletinName[] = "KlinkumLG.BLT";
inline constexpr char kLeaguePageName[] = "KlinkumL.html";
inline constexpr char kBoardScoreFileName[] = "Klinkum.BUL";
inline constexpr char kFaultsVariable[] = "KLINKUM_LEAGUE_FAULTS";

/// "--league-keygen" and "--league-run": what main() hands on; the
/// program's exit code. Anything else: -1 (not a league command).
int RunLeagueCommand(const std::vector<std::string>& arguments);

/// The league's commands as --help lists them.
std::vector<std::pair<std::string, std::string>> LeagueOptions();

/// Makes league.key and prints the roster's "Key <hex>" line; the exit code.
int MakeLeagueKeys();

/// One league run in the current directory; the exit code: 1 when it met a
/// fault the last run had not met, else 0.
int RunLeague();

/// Called under the score files' lock after the top ten changed: writes the
/// board's month as the next packet. Does nothing without league.cfg;
/// never raises (a failure is a line in the door's log).
void WriteLeaguePacket(const int32_t (&scores)[11], const std::string (&names)[11]);

}  // namespace klinkum::game
