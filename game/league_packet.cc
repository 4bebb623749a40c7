/*
 * Writes and reads the league's two text formats, the signed packet of one board's month and the
 * bundle that holds several packets, and makes their file names. A packet's body is a fixed run of
 * labelled lines followed by score rows, and the signature line covers exactly those bytes. The
 * readers take the lines in the order the writers put them, and stop at the first mismatch with a
 * reason and ok left false. A packet that parses is only well formed; SignedBy is what ties it to
 * a key.
 */
#include "game/league_packet.h"

#include <climits>

#include "game/league_settings.h"
#include "platform/signing.h"
#include "platform/text.h"

namespace klinkum::game {

namespace {

const std::string kMagic = "Klinkum league packet 1";

// Reads "Label value\n" lines one after the other; the first mismatch
// stops it with a reason.
class LineReader {
 public:
  explicit LineReader(const std::string& bytes) : bytes_(bytes) {}

  // A last line without its line feed does not count as a line, so a packet cut short in the
  // middle of one is refused.
  bool Next(std::string& line) {
    if (at_ >= bytes_.size()) return false;
    size_t end = bytes_.find('\n', at_);
    if (end == std::string::npos) return false;
    line = bytes_.substr(at_, end - at_);
    at_ = end + 1;
    return true;
  }

  // The value after "label " on the next line, "" (with a reason) else.
  bool Value(const std::string& label, std::string& value, std::string& reason) {
    std::string line;
    // The comparison includes the blank after the label, so "Boards 3" does not pass for "Board".
    if (!Next(line) || line.compare(0, label.size() + 1, label + " ") != 0) {
      reason = "no " + label + " line where it belongs";
      return false;
    }
    value = line.substr(label.size() + 1);
    return true;
  }

  size_t At() const { return at_; }

 private:
  // Held by reference, so the bytes must outlive the reader.
  const std::string& bytes_;
  size_t at_ = 0;
};

bool GoodName(const std::string& name) {
  if (name.empty() || name.size() > kLongestName) return false;
  for (char c : name) {
    // Where char is signed, bytes from 128 up would be negative and be refused as control bytes;
    // the cast lets such letters through.
    unsigned char byte = static_cast<unsigned char>(c);
    if (byte < 32 || byte == 127) return false;
  }
  return name.front() != ' ' && name.back() != ' ';
}

// "-12" or "345" within 32 bits.
bool ScoreOf(const std::string& text, int32_t& score) {
  bool negative = !text.empty() && text[0] == '-';
  // The limit is one above INT32_MAX so that "-2147483648" fits; the check below refuses the same
  // number without its sign. It also refuses "-0", so zero has one spelling.
  long long value = PlainNumber(negative ? text.substr(1) : text, 0, 2147483648LL);
  if (value < 0 || (negative && value == 0) || (!negative && value > INT32_MAX)) return false;
  score = static_cast<int32_t>(negative ? -value : value);
  return true;
}

}  // namespace

bool IsMonthKey(const std::string& month) {
  if (month.size() != 7 || month[4] != '-') return false;
  for (size_t i : {0, 1, 2, 3, 5, 6})
    if (month[i] < '0' || month[i] > '9') return false;
  int number = (month[5] - '0') * 10 + (month[6] - '0');
  // Four digits compare as text just as they do as numbers: "1979-12" is refused and "1980-01"
  // taken. A month of 00 or 13 fails the range.
  return number >= 1 && number <= 12 && month.compare(0, 4, "1980") >= 0;
}

// These are the bytes that get signed. A change to a label, the order or a line end must be made
// in ParsePacket too, and boards with the old form would refuse the result.
std::string PacketBody(const LeaguePacket& packet) {
  std::string body = kMagic + "\n";
  body += "League " + std::to_string(packet.league) + "\n";
  body += "Board " + std::to_string(packet.board) + "\n";
  body += "Month " + packet.month + "\n";
  body += "Sequence " + std::to_string(packet.sequence) + "\n";
  body += "Rows " + std::to_string(packet.rows.size()) + "\n";
  for (const LeagueRow& row : packet.rows) body += std::to_string(row.score) + " " + row.name + "\n";
  return body;
}

std::string SignedPacket(const LeaguePacket& packet, const std::string& secretKey) {
  std::string body = PacketBody(packet);
  return body + "Signature " + HexText(SignDetached(body, secretKey)) + "\n";
}

PacketRead ParsePacket(const std::string& bytes) {
  PacketRead read;
  // The size is checked before any parsing, so an oversized file costs no further work.
  if (static_cast<int64_t>(bytes.size()) > kLargestPacket) {
    read.reason = "larger than " + std::to_string(kLargestPacket) + " bytes";
    return read;
  }
  LineReader reader(bytes);
  std::string line, value;
  if (!reader.Next(line) || line != kMagic) {
    read.reason = "not a league packet of this version";
    return read;
  }
  LeaguePacket& packet = read.packet;
  // Each lower limit is 0 or more, so a negative result can only mean a bad number. When the label
  // itself is wrong, the reason from Value stands.
  auto number = [&](const char* label, long long low, long long high, long long& out) {
    if (!reader.Value(label, value, read.reason)) return false;
    out = PlainNumber(value, low, high);
    if (out < 0) read.reason = std::string(label) + " out of bounds";
    return out >= 0;
  };
  long long league, board, rows;
  if (!number("League", 1, kLargestNumber, league) || !number("Board", 1, kLargestNumber, board))
    return read;
  if (!reader.Value("Month", value, read.reason)) return read;
  if (!IsMonthKey(value)) {
    read.reason = "no month of the form YYYY-MM";
    return read;
  }
  packet.month = value;
  if (!number("Sequence", 1, kLastSequence, packet.sequence) ||
      !number("Rows", 0, static_cast<long long>(kMostRows), rows))
    return read;
  packet.league = static_cast<int>(league);
  packet.board = static_cast<int>(board);
  for (long long i = 0; i < rows; i++) {
    size_t blank;
    LeagueRow row;
    // The order matters: each part uses what the one before it has set. The split is at the first
    // blank, so "40 John Doe" gives the score 40 and a name that keeps its own blank.
    if (!reader.Next(line) || (blank = line.find(' ')) == std::string::npos ||
        !ScoreOf(line.substr(0, blank), row.score) || !GoodName(line.substr(blank + 1))) {
      read.reason = "row " + std::to_string(i + 1) + " is no score and name";
      return read;
    }
    row.name = line.substr(blank + 1);
    packet.rows.push_back(row);
  }
  // Taken before the signature line is read, because that line is not part of what was signed.
  size_t bodyEnd = reader.At();
  if (!reader.Value("Signature", value, read.reason)) return read;
  read.signature = HexBytes(value);
  if (read.signature.size() != kSignatureBytes) {
    read.reason = "the signature is not 128 lower-case hex digits";
    return read;
  }
  if (reader.At() != bytes.size()) {
    read.reason = "bytes after the signature";
    return read;
  }
  // Cut from the bytes as they came, not built again from the fields, so the signature is checked
  // against what the sender signed.
  read.body = bytes.substr(0, bodyEnd);
  read.ok = true;
  return read;
}

bool SignedBy(const PacketRead& read, const std::string& publicKey) {
  return read.ok && VerifyDetached(read.body, read.signature, publicKey);
}

namespace {

// The first 16 serve as hex digits for board numbers, all 36 as base 36 for the longer counts.
const char kDigits[] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";
const std::string kBundleMagic = "Klinkum league bundle 1\n";

std::string BundleHeader(size_t count) { return kBundleMagic + "Packets " + std::to_string(count) + "\n"; }

}  // namespace

std::vector<std::string> BundleTexts(const std::vector<const std::string*>& packets) {
  std::vector<std::string> bundles;
  std::string body;
  size_t count = 0;
  // Ends the bundle in hand. With nothing in it no text is added, so an empty list of packets
  // gives no bundles.
  auto close = [&] {
    if (count > 0) bundles.push_back(BundleHeader(count) + body);
    body.clear();
    count = 0;
  };
  for (const std::string* packet : packets) {
    std::string item = "Length " + std::to_string(packet->size()) + "\n" + *packet;
    // The header is measured with the new count, because it grows by a byte when the count goes
    // from 9 to 10.
    if (count == kMostBundled ||
        static_cast<int64_t>(BundleHeader(count + 1).size() + body.size() + item.size()) > kLargestBundle)
      close();
    body += item;
    count++;
  }
  close();
  return bundles;
}

BundleRead ParseBundle(const std::string& bytes) {
  BundleRead read;
  if (static_cast<int64_t>(bytes.size()) > kLargestBundle) {
    read.reason = "larger than " + std::to_string(kLargestBundle) + " bytes";
    return read;
  }
  // One "Key number" line; the number as PlainNumber takes it.
  size_t at = 0;
  // Moves on past a line once its label fits, even if the number is bad; the callers give up on
  // -1, so that place is not used again.
  auto numberLine = [&](const std::string& key, long long high) -> long long {
    size_t end = bytes.find('\n', at);
    if (end == std::string::npos || bytes.compare(at, key.size() + 1, key + " ") != 0) return -1;
    long long value = PlainNumber(bytes.substr(at + key.size() + 1, end - at - key.size() - 1), 1, high);
    at = end + 1;
    return value;
  };
  if (bytes.compare(0, kBundleMagic.size(), kBundleMagic) != 0) {
    read.reason = "not a league bundle of this version";
    return read;
  }
  at = kBundleMagic.size();
  long long count = numberLine("Packets", kMostBundled);
  if (count < 0) {
    read.reason = "no Packets line where it belongs";
    return read;
  }
  for (long long i = 0; i < count; i++) {
    long long length = numberLine("Length", kLargestPacket);
    // The length is held against the bytes that are left before cutting, since substr would
    // quietly return a shorter packet.
    if (length < 0 || static_cast<size_t>(length) > bytes.size() - at) {
      read.reason = "packet " + std::to_string(i + 1) + " has no Length line that fits";
      // The packets read so far are dropped, so a broken bundle is refused whole.
      read.packets.clear();
      return read;
    }
    read.packets.push_back(bytes.substr(at, length));
    at += length;
  }
  if (at != bytes.size()) {
    read.reason = "bytes after its last packet";
    read.packets.clear();
    return read;
  }
  read.ok = true;
  return read;
}

std::string BundleFileName(long long seconds, int count) {
  std::string name(7, '0');
  // Seven base-36 digits hold the time, and it starts again after 36 to the 7th seconds. Neither
  // argument may be negative, as the remainder is an index. Seconds 36 and count 1 give
  // "00000101.KLB".
  long long rest = seconds % (36LL * 36 * 36 * 36 * 36 * 36 * 36);
  for (int i = 6; i >= 0; i--) {
    name[i] = kDigits[rest % 36];
    rest /= 36;
  }
  return name + kDigits[count % 36] + ".KLB";
}

std::string PacketFileName(int board, long long sequence) {
  std::string name;
  // Three hex digits for the board, then five base-36 digits for the sequence: board 26 and
  // sequence 37 give "01A00011.KLP". Three digits tell boards apart up to 4095, and the names of
  // one board repeat after 36 to the 5th packets.
  for (int shift = 8; shift >= 0; shift -= 4) name += kDigits[(board >> shift) & 15];
  std::string tail(5, '0');
  long long rest = sequence % (36LL * 36 * 36 * 36 * 36);
  for (int i = 4; i >= 0; i--) {
    tail[i] = kDigits[rest % 36];
    rest /= 36;
  }
  return name + tail + ".KLP";
}

// Brings a player's name into the form that GoodName accepts on the other side. A name of nothing
// but blanks becomes "", which WriteLeaguePacket leaves out.
std::string PacketName(const std::string& name) {
  std::string clean = WithoutControlBytes(name);
  size_t first = clean.find_first_not_of(' ');
  if (first == std::string::npos) return "";
  clean = clean.substr(first, clean.find_last_not_of(' ') - first + 1);
  // The cut can fall just after a blank inside the name, so the end is trimmed once more; one such
  // blank would make the reader refuse the whole packet.
  if (clean.size() > kLongestName) clean.resize(kLongestName);
  while (!clean.empty() && clean.back() == ' ') clean.pop_back();
  return clean;
}

}  // namespace klinkum::game
