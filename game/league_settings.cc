/*
 * Turns the text of the league's settings and of its roster into structures, collecting faults
 * worded for the sysop instead of stopping at the first. Both parsers split each line with
 * KeyAndValue and check numbers with PlainNumber; the roster's keys go through HexBytes. A fault
 * in the settings keeps RunLeague from doing any league work, whereas a fault in the roster costs
 * only the board it concerns. The hex, number and directory helpers also serve callers outside the
 * parsers.
 */
#include "game/league_settings.h"

#include <algorithm>

#include "platform/signing.h"
#include "platform/text.h"

namespace klinkum::game {

namespace {

// `key` is for comparing and `named` for messages. An empty key means a blank line.
struct Line {
  int number = 0;
  std::string key;    // upper case
  std::string named;  // as the sysop knows it: "LeagueNumber", else as written
  std::string value;  // blanks at both ends dropped
};

// Only spaces and tabs count as blanks, and those inside the text stay.
std::string Trimmed(const std::string& text) {
  size_t first = text.find_first_not_of(" \t");
  if (first == std::string::npos) return "";
  return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

// The key ends at the first blank and the rest is the value, inner blanks included: " boardnode  2
// " gives key "BOARDNODE", named "BoardNode" and value "2".
Line KeyAndValue(const std::string& raw, int number) {
  std::string line = Trimmed(raw);
  size_t blank = line.find_first_of(" \t");
  std::string key = line.substr(0, blank);
  Line parsed{.number = number, .key = UpperAscii(key), .named = WithoutControlBytes(key), .value = ""};
  for (const char* known : {"LeagueNumber", "BoardNode", "Inbound", "Outbound", "OnFault", "Route",
                            "Node", "Name", "Address", "Key"})
    if (parsed.key == UpperAscii(known)) parsed.named = known;
  // A key standing alone has no blank, and substr(npos) would throw; its value stays empty for the
  // caller to judge.
  if (blank != std::string::npos) parsed.value = Trimmed(line.substr(blank));
  return parsed;
}

// Without the cast, bytes from 0x80 up would be negative where char is signed, and would pass for
// control bytes.
bool HasControlBytes(const std::string& text) {
  return std::any_of(text.begin(), text.end(), [](char c) {
    unsigned char byte = static_cast<unsigned char>(c);
    return byte < 32 || byte == 127;
  });
}

std::string At(const std::string& file, int line) {
  return file + " line " + std::to_string(line) + ": ";
}

}  // namespace

// Takes digits only, with no sign, blank or leading zero, so each number has one spelling: "7" is
// read and "07" is not. Eighteen digits at most stay below the limit of long long, so the sum
// cannot overflow. Failure is -1, which no valid text can yield.
long long PlainNumber(const std::string& text, long long low, long long high) {
  if (text.empty() || text.size() > 18 || (text.size() > 1 && text[0] == '0')) return -1;
  long long value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return -1;
    value = value * 10 + (c - '0');
  }
  return value < low || value > high ? -1 : value;
}

// The cast keeps the index within the table: as a negative char, 0x8E would shift to a negative
// number. It comes out as "8e".
std::string HexText(const std::string& bytes) {
  static const char kDigits[] = "0123456789abcdef";
  std::string hex;
  for (char c : bytes) {
    unsigned char byte = static_cast<unsigned char>(c);
    hex += kDigits[byte >> 4];
    hex += kDigits[byte & 15];
  }
  return hex;
}

// The inverse of HexText, and as strict: upper-case digits, other characters or an odd length give
// an empty string. Empty input does too, so callers have to check the length they expect. "8e"
// becomes 8 * 16 + 14 = 142.
std::string HexBytes(const std::string& hex) {
  auto digit = [](char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
  };
  if (hex.size() % 2 != 0) return "";
  std::string bytes;
  for (size_t i = 0; i < hex.size(); i += 2) {
    int high = digit(hex[i]), low = digit(hex[i + 1]);
    if (high < 0 || low < 0) return "";
    bytes += static_cast<char>(high * 16 + low);
  }
  return bytes;
}

// An empty directory stays empty, so a name appended to it remains relative; adding a slash would
// point it at the root. Calling this twice adds no second slash.
std::string DirectoryPath(const std::string& directory) {
  if (directory.empty() || directory.back() == '/') return directory;
  return directory + "/";
}

LeagueSettings ParseLeagueSettings(const std::string& text) {
  LeagueSettings settings;
  const std::string file = kLeagueSettingsName;
  std::vector<std::string> seen;
  std::vector<std::string> lines = SplitTextLines(text);
  for (size_t i = 0; i < lines.size(); i++) {
    Line line = KeyAndValue(lines[i], static_cast<int>(i + 1));
    if (line.key.empty() || line.key[0] == '#') continue;
    std::string at = At(file, line.number);
    // The key is not yet in `seen` here, so a bare "Inbound" is reported twice: without a value,
    // and as a missing line at the end.
    if (line.value.empty()) {
      settings.faults.push_back(at + line.named + " without a value");
      continue;
    }
    // Route may repeat, one line for each member. Of any other key the first line counts and later
    // ones are faults.
    if (line.key != "ROUTE") {
      if (std::find(seen.begin(), seen.end(), line.key) != seen.end()) {
        settings.faults.push_back(at + line.named + " given twice");
        continue;
      }
      seen.push_back(line.key);
    }
    if (line.key == "LEAGUENUMBER" || line.key == "BOARDNODE") {
      // On a bad number the field keeps its initial value, but the key is already in `seen`, so no
      // second fault claims the line is missing.
      long long number = PlainNumber(line.value, 1, kLargestNumber);
      if (number < 0) {
        settings.faults.push_back(at + line.named + " must be a number from 1 to 999, not " +
                                  WithoutControlBytes(line.value));
        continue;
      }
      (line.key == "LEAGUENUMBER" ? settings.leagueNumber : settings.boardNode) =
          static_cast<int>(number);
    } else if (line.key == "INBOUND") {
      settings.inbound = line.value;
    } else if (line.key == "OUTBOUND") {
      settings.outbound = line.value;
    } else if (line.key == "ONFAULT") {
      settings.onFault = line.value;
    } else if (line.key == "ROUTE") {
      // The value is split again by the same rule: "2 /mail/b2" has the node as its key and the
      // directory as its value.
      Line route = KeyAndValue(line.value, line.number);
      long long node = PlainNumber(route.key, 1, kLargestNumber);
      if (node < 0 || route.value.empty()) {
        settings.faults.push_back(at + "Route needs a node (1 to 999) and a directory");
        continue;
      }
      // The directory as written, not upper-cased.
      settings.routes.push_back({static_cast<int>(node), Trimmed(line.value).substr(route.key.size())});
      // Cutting off the node leaves the blanks that followed it. A directory with blanks inside
      // stays whole.
      settings.routes.back().directory = Trimmed(settings.routes.back().directory);
    } else {
      settings.faults.push_back(at + "unknown key " + line.named);
    }
  }
  for (const char* key : {"LeagueNumber", "BoardNode", "Inbound", "Outbound"}) {
    if (std::find(seen.begin(), seen.end(), UpperAscii(key)) == seen.end())
      settings.faults.push_back(file + ": no " + key + " line");
  }
  // The door cuts every path at 79 characters, as DOS did: a packet's name
  // (and bad/ in Inbound) must still fit.
  auto fits = [&](const std::string& key, const std::string& directory, size_t more) {
    // The slash DirectoryPath may add counts towards the length.
    if (DirectoryPath(directory).size() + more > kLongestPath)
      settings.faults.push_back(file + ": " + key + " " + directory + " is too long; a path of " +
                                std::to_string(kLongestPath - more) + " characters at most");
  };
  // An 8.3 name takes 8 + 1 + 3 = 12 characters, and "bad/" in front of it another 4.
  if (!settings.inbound.empty()) fits("Inbound", settings.inbound, 16);
  if (!settings.outbound.empty()) fits("Outbound", settings.outbound, 12);
  for (const LeagueRoute& route : settings.routes)
    fits("Route " + std::to_string(route.node), route.directory, 12);
  for (const LeagueRoute& route : settings.routes) {
    // Node 0 cannot come from a BoardNode line, whose range starts at 1, so it stands for a number
    // that was not read and has its own fault already. One message covers all the routes, hence
    // the break.
    if (settings.boardNode != kCoordinatorNode && settings.boardNode != 0) {
      settings.faults.push_back(file + ": Route lines belong on the coordinator (BoardNode 1) only");
      break;
    }
    if (route.node == kCoordinatorNode)
      settings.faults.push_back(file + ": Route " + std::to_string(route.node) +
                                " names the coordinator itself");
  }
  return settings;
}

// A roster is paragraphs parted by blank lines, one for each board. `member`, `first` and `fault`
// gather one paragraph and are reset at its end; a board with a fault is left out, and the others
// remain usable.
Roster ParseRoster(const std::string& text) {
  Roster roster;
  const std::string file = kRosterName;
  std::vector<std::string> lines = SplitTextLines(text);
  lines.push_back("");  // ends the last paragraph
  LeagueMember member;
  int first = 0;  // the paragraph's first line, 0 between paragraphs
  std::string fault;
  for (size_t i = 0; i < lines.size(); i++) {
    Line line = KeyAndValue(lines[i], static_cast<int>(i + 1));
    // This comes before the test for a blank line, so a comment inside a paragraph does not end
    // it.
    if (!line.key.empty() && line.key[0] == '#') continue;
    if (line.key.empty()) {
      if (first == 0) continue;
      // Node is checked first because the messages after it name the board by its number. Each
      // test leaves an earlier fault standing, so a paragraph reports one at most.
      if (fault.empty() && member.node == 0) fault = At(file, first) + "a board without a Node line";
      if (fault.empty() && member.publicKey.empty())
        fault = At(file, first) + "board " + std::to_string(member.node) + " without a Key line";
      if (fault.empty() && member.name.empty())
        fault = At(file, first) + "board " + std::to_string(member.node) + " without a Name line";
      // Only accepted boards are searched: the first valid paragraph for a node wins, and one
      // refused earlier does not block a corrected one.
      if (fault.empty() && FindMember(roster, member.node) != nullptr)
        fault = At(file, first) + "board " + std::to_string(member.node) + " listed twice";
      if (fault.empty()) {
        roster.members.push_back(member);
      } else {
        roster.faults.push_back(fault);
      }
      member = {};
      first = 0;
      fault.clear();
      continue;
    }
    if (first == 0) first = line.number;
    // After a fault the rest of the paragraph is skipped, up to the blank line that reports it.
    if (!fault.empty()) continue;
    std::string at = At(file, line.number);
    if (line.key == "NODE") {
      long long node = PlainNumber(line.value, 1, kLargestNumber);
      if (node < 0) fault = at + "Node must be a number from 1 to 999";
      member.node = static_cast<int>(node);
    } else if (line.key == "NAME") {
      if (line.value.empty() || line.value.size() > kLongestBoardName || HasControlBytes(line.value))
        fault = at + "Name must be 1 to 60 characters without control characters";
      member.name = line.value;
    } else if (line.key == "ADDRESS") {
      member.address = WithoutControlBytes(line.value);
    } else if (line.key == "KEY") {
      member.publicKey = HexBytes(line.value);
      // HexBytes returns nothing for bad digits, so this one comparison catches those as well as a
      // wrong length.
      if (member.publicKey.size() != kPublicKeyBytes)
        fault = at + "Key must be 64 lower-case hex digits (what --league-keygen printed)";
    } else {
      fault = at + "unknown key " + line.named;
    }
  }
  // Nodes are unique by now, so the order no longer depends on how the file was arranged.
  std::sort(roster.members.begin(), roster.members.end(),
            [](const LeagueMember& a, const LeagueMember& b) { return a.node < b.node; });
  return roster;
}

// The pointer leads into roster.members and holds only while that vector is neither changed nor
// destroyed. It is null when no board has the node.
const LeagueMember* FindMember(const Roster& roster, int node) {
  for (const LeagueMember& member : roster.members)
    if (member.node == node) return &member;
  return nullptr;
}

}  // namespace klinkum::game
