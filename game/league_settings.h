// The league's two sysop-written files, read as text.
//
// league.cfg holds this board's place in the league: one "Key value" a
// line, keys in any case, "#" comment lines and blank lines allowed.
// league.nodes, the roster, is the same on every board: one board a
// paragraph of "Node", "Name", "Address" and "Key" lines, paragraphs split
// by a blank line; node 1 is the coordinator. Both readers are pure: text
// in, the settings and one fault text per bad line out, each naming its
// file and line.
#pragma once

#include <string>
#include <vector>

namespace klinkum::game {

inline constexpr char kLeagueSettingsName[] = "league.cfg";
inline constexpr char kRosterName[] = "league.nodes";
inline constexpr int kCoordinatorNode = 1;
inline constexpr int kLargestNumber = 999;  // league and node numbers: 1..999
inline constexpr size_t kLongestBoardName = 60;
inline constexpr size_t kLongestPath = 79;  // as every path of the door

/// The file box the coordinator's mailer sends to one member.
struct LeagueRoute {
  int node = 0;
  std::string directory;
};

struct LeagueSettings {
  int leagueNumber = 0;
  int boardNode = 0;
  std::string inbound;
  std::string outbound;
  std::string onFault;  // empty: none
  std::vector<LeagueRoute> routes;
  std::vector<std::string> faults;  // a league with any cannot run
};

/// league.cfg's text read.
LeagueSettings ParseLeagueSettings(const std::string& text);

struct LeagueMember {
  int node = 0;
  std::string name;       // code page 437, no control bytes
  std::string address;    // the network address, for the sysop
  std::string publicKey;  // kPublicKeyBytes bytes
};

struct Roster {
  std::vector<LeagueMember> members;  // the good paragraphs, by node
  std::vector<std::string> faults;    // one per bad paragraph
};

/// league.nodes's text read; a bad paragraph is left out.
Roster ParseRoster(const std::string& text);

/// The member of that node, nullptr when the roster has none.
const LeagueMember* FindMember(const Roster& roster, int node);

/// A directory of the settings as a path: relative ones are in the door's
/// directory (as given), absolute ones as they are; ending in "/".
std::string DirectoryPath(const std::string& directory);

/// Bytes as lower-case hex digits, and back (empty when `hex` is not
/// exactly lower-case hex digit pairs).
std::string HexText(const std::string& bytes);
std::string HexBytes(const std::string& hex);

/// "123" as 123 within [low, high]; -1 for anything else (signs, blanks,
/// leading zeros, other characters).
long long PlainNumber(const std::string& text, long long low, long long high);

}  // namespace klinkum::game
