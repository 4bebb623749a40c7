// A league packet: one board's whole month, signed by the board.
//
// Plain text, LF line ends, code page 437 names:
//
//   Klinkum league packet 1
//   League 7
//   Board 2
//   Month 2026-12
//   Sequence 15
//   Rows 2
//   123 Jane Doe
//   98 John Smith
//   Signature <128 lower-case hex digits>
//
// The signature is Ed25519's, detached, over every byte before the
// "Signature" line. A packet comes from outside, so the reader takes
// nothing it does not expect: each line exactly as above, numbers within
// bounds, at most kMostRows rows, names of 1 to kLongestName bytes without
// control bytes, nothing after the signature line, at most
// kLargestPacket bytes. A snapshot, not a change: the newest sequence of a
// board and month wins whole.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace klinkum::game {

inline constexpr size_t kMostRows = 1000;
inline constexpr size_t kLongestName = 80;
inline constexpr int64_t kLargestPacket = 128 * 1024;
inline constexpr long long kLastSequence = 999999999999LL;

struct LeagueRow {
  int32_t score = 0;
  std::string name;
};

struct LeaguePacket {
  int league = 0;
  int board = 0;
  std::string month;  // "YYYY-MM", as the board's own files name it
  long long sequence = 0;
  std::vector<LeagueRow> rows;
};

/// The text the signature covers.
std::string PacketBody(const LeaguePacket& packet);

/// The whole packet, signed with the board's secret key.
std::string SignedPacket(const LeaguePacket& packet, const std::string& secretKey);

struct PacketRead {
  bool ok = false;
  std::string reason;  // why not, for the log
  LeaguePacket packet;
  std::string body;       // the signed bytes
  std::string signature;  // kSignatureBytes bytes
};

/// The packet in `bytes`, its form checked; the signature is not.
PacketRead ParsePacket(const std::string& bytes);

/// True when `read` carries the signature of the key's holder.
bool SignedBy(const PacketRead& read, const std::string& publicKey);

/// The packet's 8.3 file name: the board in three hex digits, the sequence
/// in five base-36 digits (what no older packet of the board in a box
/// still has), ".KLP".
std::string PacketFileName(int board, long long sequence);

/// A name as a packet may carry it: control bytes dropped, cut to
/// kLongestName bytes.
std::string PacketName(const std::string& name);

/// Whether `month` is "YYYY-MM" with a month 01..12.
bool IsMonthKey(const std::string& month);

// A bundle: what one coordinator's run forwards to one member, in one file.
// The packets go in whole, each with its own signature, and the member
// checks each as it checks a packet file:
//
//   Klinkum league bundle 1
//   Packets 2
//   Length 187
//   <the 187 bytes of a packet>
//   Length 201
//   <the 201 bytes of a packet>
//
// Nothing before, between or after; at most kMostBundled packets of at most
// kLargestPacket bytes, at most kLargestBundle bytes in all.
inline constexpr size_t kMostBundled = 1000;
inline constexpr int64_t kLargestBundle = 16 * 1024 * 1024;

/// The bundles that carry `packets` in their order: more than one only
/// where one would pass a bound.
std::vector<std::string> BundleTexts(const std::vector<const std::string*>& packets);

struct BundleRead {
  bool ok = false;
  std::string reason;  // why not, for the log
  std::vector<std::string> packets;
};

/// The packets of the bundle in `bytes`, their own form not yet checked.
BundleRead ParseBundle(const std::string& bytes);

/// A bundle's 8.3 file name for a run at `seconds` since 1970, the
/// `count`th (0..35) of that second: seven base-36 digits and one, ".KLB".
std::string BundleFileName(long long seconds, int count);

}  // namespace klinkum::game
