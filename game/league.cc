/*
 * Turns the board's top ten into a signed packet after a game, makes the board's key pair, and
 * carries out the league's command-line options. The packet writer takes its settings, key and
 * last sequence number from files in the current directory and leaves the new number there for the
 * next packet. It runs inside a caller's game, so a failure ends as a note in the log, while the
 * commands report on stderr and through their exit code. The secret key is wiped from its
 * variables as soon as it has been used.
 */
#include "game/league.h"

#include <cstdio>
#include <exception>

#include "game/league_packet.h"
#include "game/league_settings.h"
#include "game/score_file.h"
#include "game/top_ten_web.h"
#include "platform/clock.h"
#include "platform/errors.h"
#include "platform/failure.h"
#include "platform/files.h"
#include "platform/signing.h"
#include "platform/text.h"
#include "screen/door_log.h"

namespace klinkum::game {

namespace {

const std::string kNoLeagueBuild =
    "This build of Klinkum has no league: it was built without a signing library.\n";
const std::string kPlaceholder = "NO NAME";

void Say(std::FILE* stream, const std::string& text) {
  std::fwrite(text.data(), 1, text.size(), stream);
  // Flushed at once, so the text is out before whatever the program does next.
  std::fflush(stream);
}

// Inside a catch block: whatever was thrown, the door's own file errors too.
std::string FailureText() {
  return "error " + std::to_string(CurrentFailure().error);
}

std::string CurrentMonth() { return CurrentBoardMonth(kBoardScoreFileName); }

// The board's secret key from league.key ("Secret <128 hex digits>").
std::string ReadSecretKey(std::string& reason) {
  if (!FileExists(kLeagueKeyName)) {
    reason = std::string(kLeagueKeyName) + " is missing (make one with --league-keygen)";
    return "";
  }
  std::string text = ReadWholeFile(kLeagueKeyName);
  std::string key;
  // The 7 is the length of "Secret " with its blank. The digits end at the first CR or LF, so
  // either kind of line end will do, as will none.
  if (text.compare(0, 7, "Secret ") == 0) {
    size_t end = text.find_first_of("\r\n", 7);
    key = HexBytes(text.substr(7, end == std::string::npos ? std::string::npos : end - 7));
  }
  WipeSecret(text);
  // One check covers a missing label, which leaves the key empty, and digits of the wrong number.
  if (key.size() != kSecretKeyBytes) {
    WipeSecret(key);
    reason = std::string(kLeagueKeyName) + " holds no secret key";
  }
  return key;
}

long long LastSequence() {
  // No file means that no packet has gone out yet, so the first one gets number 1.
  if (!FileExists(kSequenceName)) return 0;
  std::vector<std::string> lines = ReadTextLines(kSequenceName);
  long long last = lines.empty() ? -1 : PlainNumber(lines[0], 0, kLastSequence);
  // A sequence file that cannot be read must not start the count again:
  // every board would take the new packets for old ones.
  if (last < 0) RaiseFailure(Error::kBadFileMode);
  return last;
}

}  // namespace

void WriteLeaguePacket(const int32_t (&scores)[11], const std::string (&names)[11]) {
  if (!FileExists(kLeagueSettingsName)) return;
  std::string secret;
  try {
    LeagueSettings settings = ParseLeagueSettings(ReadWholeFile(kLeagueSettingsName));
    // A league run reports what is wrong with the settings.
    if (!settings.faults.empty() || !SigningAvailable()) return;
    std::string reason;
    secret = ReadSecretKey(reason);
    if (secret.empty()) {
      LogCallNote("league packet not written: " + reason);
      return;
    }
    LeaguePacket packet{.league = settings.leagueNumber, .board = settings.boardNode,
                        .month = CurrentMonth(), .sequence = LastSequence() + 1, .rows = {}};
    // The arrays have 11 elements so that the index is the place itself; element 0 is not used.
    for (int place = 1; place <= 10; place++) {
      std::string name = PacketName(names[place]);
      // Only an empty place is left out, a placeholder with no points. A row named NO NAME that
      // has a score still travels.
      if (name.empty() || (scores[place] == 0 && name == kPlaceholder)) continue;
      packet.rows.push_back({scores[place], name});
    }
    std::string bytes = SignedPacket(packet, secret);
    WipeSecret(secret);
    // The sequence first: whatever a crash interrupts, no number goes out twice.
    ReplaceFile(kSequenceName, std::to_string(packet.sequence) + "\r\n");
    ReplaceFile(DirectoryPath(settings.outbound) + PacketFileName(packet.board, packet.sequence),
                bytes);
    ReplaceFile(kOwnPacketName, bytes);
  } catch (...) {
    // The failure may have come before the wipe above, for example while signing, so the key is
    // wiped here as well.
    WipeSecret(secret);
    LogCallNote("league packet not written: " + FailureText());
  }
}

int MakeLeagueKeys() {
  KeyPair pair = MakeKeyPair();
  std::string text = "Secret " + HexText(pair.secretKey) + "\n";
  WipeSecret(pair.secretKey);
  bool made = false;
  try {
    // CreateNewFile does not replace a file that is there but returns false, so a second run
    // cannot destroy the key the league already knows.
    made = CreateNewFile(kLeagueKeyName, text);
  } catch (...) {
    WipeSecret(text);
    Say(stderr, std::string(kLeagueKeyName) + " could not be written: " + FailureText() + "\n");
    return 1;
  }
  WipeSecret(text);
  if (!made) {
    Say(stderr, std::string(kLeagueKeyName) +
                    " exists already; a board keeps its key pair (move the file away first to "
                    "make a new one, and give the league the new Key line)\n");
    return 1;
  }
  // Printed only after league.key was written, so a public key given to the league has its secret
  // half on disk.
  Say(stdout, "Key " + HexText(pair.publicKey) + "\n");
  return 0;
}

std::vector<std::pair<std::string, std::string>> LeagueOptions() {
  return {{"--league-keygen", "make this board's league key pair (league.key)"},
          {"--league-run", "one league run: packets in, bulletins out"}};
}

int RunLeagueCommand(const std::vector<std::string>& arguments) {
  if (arguments.size() != 1) return -1;
  // Checked for the whole "--league-" family before anything else, so without a signing library
  // even an unknown league option gives 1 and not -1.
  if (arguments[0].compare(0, 9, "--league-") == 0 && !SigningAvailable()) {
    Say(stderr, kNoLeagueBuild);
    return 1;
  }
  try {
    if (arguments[0] == "--league-keygen") return MakeLeagueKeys();
    if (arguments[0] == "--league-run") return RunLeague();
  } catch (...) {
    // A run never aborts: cron would mail a core, and the next run abort again.
    Say(stderr, "League: " + arguments[0].substr(2) + " stopped: " + FailureText() + "\n");
    return 1;
  }
  return -1;
}

}  // namespace klinkum::game
