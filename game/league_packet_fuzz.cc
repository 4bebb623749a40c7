// Any bytes in Inbound: a packet read from them is one the writer would
// write again byte for byte, with no name that holds a control byte, a
// bundle read from them is the one its writer makes of its packets, and
// the league's and the roster's readers take anything without failing.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "game/league_packet.h"
#include "game/league_settings.h"
#include "game/league_state.h"

using namespace klinkum::game;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  PacketRead read = ParsePacket(bytes);
  if (read.ok) {
    if (PacketBody(read.packet) != read.body) std::abort();
    if (read.packet.rows.size() > kMostRows) std::abort();
    for (const LeagueRow& row : read.packet.rows)
      if (row.name.empty() || row.name.size() > kLongestName || PacketName(row.name) != row.name)
        std::abort();
  }
  BundleRead bundle = ParseBundle(bytes);
  if (bundle.ok) {
    std::vector<const std::string*> packets;
    for (const std::string& packet : bundle.packets) packets.push_back(&packet);
    std::vector<std::string> again = BundleTexts(packets);
    if (again.size() != 1 || again[0] != bytes) std::abort();
  }
  LeagueState state;
  if (ParseState(bytes, state) && StateText(state) != bytes) std::abort();
  ParseLeagueSettings(bytes);
  ParseRoster(bytes);
  return 0;
}
