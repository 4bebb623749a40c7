// One league run: the packets of Inbound (and the board's own) checked and
// applied, the refused ones moved to Inbound/bad/, new ones forwarded by
// the coordinator, the state saved, the league's bulletins written, the
// faults logged and told to the sysop's OnFault command.
#include <algorithm>
#include <cstdio>
#include <ctime>
#include <exception>
#include <set>
#include <utility>

#include "door/call.h"
#include "game/league.h"
#include "game/league_packet.h"
#include "game/league_settings.h"
#include "game/league_state.h"
#include "game/score_file.h"
#include "game/top_ten.h"
#include "game/top_ten_web.h"
#include "platform/clock.h"
#include "platform/errors.h"
#include "platform/failure.h"
#include "platform/files.h"
#include "platform/log_file.h"
#include "platform/signing.h"
#include "platform/system.h"
#include "platform/text.h"

namespace klinkum::game {

namespace {

const std::string kDoorLog = "Klinkum.LOG";
const std::string kBoardWebPage = "Klinkum.html";
const std::string kBadDirectory = "bad";
const std::string kBrokenState = "KlinkumL.BAD";

// A flood of packets: the first screenful is listed one by one, the rest
// counted, so the log keeps its call records and the fault memory stays small.
constexpr int kPacketFaultsListed = 20;
// Copies of one name kept in bad/ beside the first.
constexpr int kMostBadCopies = 9;
// Another run holds the lock longer than this: it is taken as stuck.
constexpr int kLockWaitSeconds = 60;
constexpr int kLockStepMilliseconds = 100;

struct Fault {
  std::string text;
  bool event = false;  // a packet refused: logged every time it happens
};

struct Run {
  LeagueSettings settings;
  Roster roster;
  LeagueState state;
  bool stateChanged = false;
  std::vector<std::string> applied;  // packets to remove once the state is saved
  std::vector<Fault> faults;
  std::string month;  // the board's month, "YYYY-MM"
  int packetFaults = 0;
  bool unlistedEvent = false;
  std::set<std::string> badNames;  // what bad/ holds, once read
  bool badRead = false;
  // The coordinator: this run's new packets, by board, for the bundles.
  std::vector<std::pair<int, std::string>> forwarded;
};

void LogLine(const std::string& what) {
  AppendLogLine(kDoorLog, DateText() + " " + TimeText() + " League: " + WithoutControlBytes(what) +
                              "\r\n");
}

// Inside a catch block: whatever was thrown, the door's own file errors too.
std::string ErrorText() {
  return "error " + std::to_string(CurrentFailure().error);
}

bool IsCoordinator(const Run& run) { return run.settings.boardNode == kCoordinatorNode; }

// An 8.3 name of letters and digits, ".KLP" a packet, ".KLB" a bundle: a
// name a mailer wrote from what the other side sent never becomes any
// other path (no "\\", no "..").
bool EndsIn(const std::string& name, const char* extension) {
  return name.size() >= 4 && UpperAscii(name.substr(name.size() - 4)) == extension;
}

bool EndsInKlp(const std::string& name) { return EndsIn(name, ".KLP") || EndsIn(name, ".KLB"); }

bool IsPlainPacketName(const std::string& name) {
  if (name.size() < 5 || name.size() > 12 || !EndsInKlp(name)) return false;
  return std::all_of(name.begin(), name.end() - 4, [](char c) {
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
  });
}

// The mailer keeps a file that comes under a name already taken as
// NAME.1, NAME.2, ...: a packet (or bundle) too.
bool IsPacketName(const std::string& name) {
  if (IsPlainPacketName(name)) return true;
  size_t dot = name.rfind('.');
  if (dot == std::string::npos || name.size() - dot < 2 || name.size() - dot > 4) return false;
  return std::all_of(name.begin() + dot + 1, name.end(), [](char c) { return c >= '0' && c <= '9'; }) &&
         IsPlainPacketName(name.substr(0, dot));
}

// A name from outside as a log line may show it: printable ASCII as it
// is, every other byte (and "\\") as \xNN, cut at 40 bytes.
std::string Escaped(const std::string& name) {
  std::string text;
  for (size_t i = 0; i < name.size() && i < 40; i++) {
    unsigned char c = static_cast<unsigned char>(name[i]);
    if (c >= 0x20 && c < 0x7F && c != '\\') {
      text += static_cast<char>(c);
    } else {
      char hex[8];
      std::snprintf(hex, sizeof hex, "\\x%02X", c);
      text += hex;
    }
  }
  return name.size() > 40 ? text + "..." : text;
}

// One packet's fault: the first kPacketFaultsListed of a run are listed,
// the rest only counted.
void PacketFault(Run& run, const Fault& fault) {
  if (++run.packetFaults <= kPacketFaultsListed) {
    run.faults.push_back(fault);
  } else {
    run.unlistedEvent = run.unlistedEvent || fault.event;
  }
}

void SummariseUnlisted(Run& run) {
  int unlisted = run.packetFaults - kPacketFaultsListed;
  if (unlisted <= 0) return;
  run.faults.push_back({std::to_string(unlisted) + " more packet faults in this run, not listed one by one",
                        run.unlistedEvent});
}

std::string MonthAfter(const std::string& month) {
  int year = std::stoi(month.substr(0, 4)), number = std::stoi(month.substr(5, 2));
  char key[16];
  std::snprintf(key, sizeof key, "%04d-%02d", year + number / 12, number % 12 + 1);
  return key;
}

// Why the packet cannot be trusted; empty when it can.
std::string Distrust(const Run& run, const PacketRead& read) {
  if (!read.ok) return read.reason;
  const LeaguePacket& packet = read.packet;
  if (packet.league != run.settings.leagueNumber)
    return "a packet of league " + std::to_string(packet.league) + ", not of league " +
           std::to_string(run.settings.leagueNumber);
  const LeagueMember* member = FindMember(run.roster, packet.board);
  if (member == nullptr) return "board " + std::to_string(packet.board) + " is not in " + kRosterName;
  if (!SignedBy(read, member->publicKey))
    return "the signature is not board " + std::to_string(packet.board) + "'s";
  // Kept, a month to come would grow the state for ever.
  if (packet.month > MonthAfter(run.month))
    return "a packet for " + packet.month + ", after this board's next month " + MonthAfter(run.month);
  // Dropped at the end of the run, a replay would be forwarded on every one.
  if (!OldestMonthKept(run.month).empty() && packet.month < OldestMonthKept(run.month))
    return "a packet for " + packet.month + ", before the oldest month this board keeps " +
           OldestMonthKept(run.month);
  return "";
}

// The packet's bytes, read only when its size is within bounds.
PacketRead ReadPacketFile(const std::string& path) {
  PacketRead read;
  try {
    // One read, never past the bound: what lies beyond it is not taken in.
    const std::string bytes = ReadFileBytes(path, 0, kLargestPacket + 1);
    if (static_cast<int64_t>(bytes.size()) > kLargestPacket) {
      read.reason = "larger than " + std::to_string(kLargestPacket) + " bytes";
      return read;
    }
    return ParsePacket(bytes);
  } catch (...) {
    read.reason = "unreadable (" + ErrorText() + ")";
    return read;
  }
}

void Forward(Run& run, const PacketRead& read, const std::string& bytes) {
  if (IsCoordinator(run)) run.forwarded.push_back({read.packet.board, bytes});
}

// One file per member and run, whatever the number of boards: the members'
// runs then grow with the league, not with its square.
void SendBundles(Run& run) {
  if (run.forwarded.empty()) return;
  long long now = static_cast<long long>(std::time(nullptr));
  for (const LeagueRoute& route : run.settings.routes) {
    std::vector<const std::string*> packets;
    for (const auto& [board, bytes] : run.forwarded)
      if (board != route.node) packets.push_back(&bytes);
    int count = 0;
    for (const std::string& bundle : BundleTexts(packets)) {
      // A bundle the member has not fetched yet keeps its name.
      std::string name = BundleFileName(now, count++);
      while (FileExists(DirectoryPath(route.directory) + name) && count < 36)
        name = BundleFileName(now, count++);
      try {
        if (FileExists(DirectoryPath(route.directory) + name)) RaiseFailure(Error::kFileAlreadyExists);
        ReplaceFile(DirectoryPath(route.directory) + name, bundle);
      } catch (...) {
        run.faults.push_back({"Route " + std::to_string(route.node) + " " + route.directory +
                              ": cannot write " + name + " (" + ErrorText() + ")"});
      }
    }
  }
}

// A name bad/ does not hold yet: the first of a name stays there as
// evidence, later ones go beside it as NAME.1 ...; empty when all are taken.
std::string FreeBadName(Run& run, const std::string& bad, const std::string& name) {
  if (!run.badRead) {
    for (const DirectoryEntry& entry : ListEntries(bad)) run.badNames.insert(entry.name);
    run.badRead = true;
  }
  std::string free = name;
  for (int copy = 1; run.badNames.count(free) != 0; copy++) {
    if (copy > kMostBadCopies) return "";
    free = name + "." + std::to_string(copy);
  }
  run.badNames.insert(free);
  return free;
}

void Refuse(Run& run, const std::string& directory, const std::string& name,
            const std::string& reason) {
  std::string bad = DirectoryPath(directory) + kBadDirectory;
  std::string where = "Inbound " + Escaped(name) + ": " + reason;
  try {
    MakeDirectory(bad);
    std::string kept = FreeBadName(run, bad, name);
    if (kept.empty()) {
      PacketFault(run, {where + "; left there, " + kBadDirectory + "/ holds " +
                            std::to_string(kMostBadCopies + 1) + " of that name", true});
      return;
    }
    MoveFile(DirectoryPath(directory) + name, DirectoryPath(bad) + kept, {.freeName = true});
    PacketFault(run, {where + "; moved to " + kBadDirectory + "/" + (kept == name ? "" : " as " + kept),
                      true});
  } catch (...) {
    PacketFault(run, {where + "; could not be moved to " + kBadDirectory + "/ (" + ErrorText() + ")",
                      true});
  }
}

// Applies a trusted packet; a new snapshot goes on to the members.
void Take(Run& run, const PacketRead& read, const std::string& bytes) {
  if (!ApplySnapshot(run.state, read.packet)) return;
  run.stateChanged = true;
  Forward(run, read, bytes);
}

bool IsBundleName(const std::string& name) {
  size_t dot = name.find('.');
  return dot != std::string::npos && UpperAscii(name.substr(dot, 4)) == ".KLB";
}

// Each packet of a bundle is checked as a packet file is; a bundle with a
// refused one goes to bad/ whole, once the others are applied.
void TakeBundle(Run& run, const std::string& directory, const std::string& name) {
  const std::string path = DirectoryPath(directory) + name;
  BundleRead bundle;
  try {
    const std::string bytes = ReadFileBytes(path, 0, kLargestBundle + 1);
    if (static_cast<int64_t>(bytes.size()) > kLargestBundle) {
      bundle.reason = "larger than " + std::to_string(kLargestBundle) + " bytes";
    } else {
      bundle = ParseBundle(bytes);
    }
  } catch (...) {
    bundle.reason = "unreadable (" + ErrorText() + ")";
  }
  if (!bundle.ok) {
    Refuse(run, directory, name, bundle.reason);
    return;
  }
  size_t refused = 0;
  for (size_t i = 0; i < bundle.packets.size(); i++) {
    PacketRead read = ParsePacket(bundle.packets[i]);
    std::string reason = Distrust(run, read);
    if (!reason.empty()) {
      refused++;
      PacketFault(run, {"Inbound " + Escaped(name) + " packet " + std::to_string(i + 1) + ": " + reason,
                        true});
      continue;
    }
    Take(run, read, read.body + "Signature " + HexText(read.signature) + "\n");
  }
  if (refused > 0) {
    Refuse(run, directory, name,
           std::to_string(refused) + " of " + std::to_string(bundle.packets.size()) +
               " packets refused, the others applied");
  } else {
    run.applied.push_back(path);
  }
}

// Every packet in `directory`: Inbound's are removed once applied and
// refused to bad/; the board's own in Outbound only on the coordinator,
// whose mailer does not serve it.
void TakeDirectory(Run& run, const std::string& directory, bool inbound) {
  if (!DirectoryExists(directory)) {
    run.faults.push_back({std::string(inbound ? "Inbound" : "Outbound") + " directory " + directory +
                          " is missing"});
    return;
  }
  const std::string box = inbound ? "Inbound" : "Outbound";
  for (const DirectoryEntry& entry : ListEntries(directory)) {
    const std::string& name = entry.name;
    if (!IsPacketName(name)) {
      // Its name is the other side's: it goes into no path.
      if (entry.regular && EndsInKlp(name))
        PacketFault(run, {box + " " + Escaped(name) +
                          ": a .KLP file whose name is not 8.3 letters and digits, left there"});
      continue;
    }
    // A link, a directory, a FIFO there would keep the mailer's packet of
    // that name under another one.
    if (!entry.regular) {
      if (inbound) {
        Refuse(run, directory, name, "not a regular file");
      } else {
        PacketFault(run, {box + " " + Escaped(name) + ": not a regular file, left there"});
      }
      continue;
    }
    std::string path = DirectoryPath(directory) + name;
    if (inbound && IsBundleName(name)) {
      TakeBundle(run, directory, name);
      continue;
    }
    PacketRead read = ReadPacketFile(path);
    std::string reason = Distrust(run, read);
    if (!inbound && reason.empty() && read.packet.board != run.settings.boardNode)
      reason = "a packet of board " + std::to_string(read.packet.board) + " in this board's Outbound";
    if (!reason.empty()) {
      if (inbound) {
        Refuse(run, directory, name, reason);
      } else {
        PacketFault(run, {"Outbound " + name + ": " + reason});
      }
      continue;
    }
    Take(run, read, read.body + "Signature " + HexText(read.signature) + "\n");
    if (inbound || IsCoordinator(run)) run.applied.push_back(path);
  }
}

void TakeOwnPacket(Run& run) {
  if (!FileExists(kOwnPacketName)) return;
  PacketRead read = ReadPacketFile(kOwnPacketName);
  std::string reason = Distrust(run, read);
  if (reason.empty() && read.packet.board != run.settings.boardNode)
    reason = "names board " + std::to_string(read.packet.board);
  if (!reason.empty()) {
    run.faults.push_back({std::string(kOwnPacketName) + " (this board's last packet): " + reason +
                          "; is the roster's Key line this board's league.key?"});
    return;
  }
  Take(run, read, ReadWholeFile(kOwnPacketName));
}

// What this board's games need to write packets at all.
void CheckBoard(Run& run) {
  // The coordinator's run reads its Outbound and says so there.
  if (!IsCoordinator(run) && !DirectoryExists(run.settings.outbound))
    run.faults.push_back({"Outbound directory " + run.settings.outbound +
                          " is missing: this board's games write no packets"});
  if (!FileExists(kLeagueKeyName)) {
    run.faults.push_back({std::string(kLeagueKeyName) +
                          " is missing: this board's games write no packets (make one with "
                          "--league-keygen)"});
  } else if (!OwnerOnly(kLeagueKeyName)) {
    run.faults.push_back({std::string(kLeagueKeyName) +
                          " may be read by others than its owner: chmod 600 league.key (and, if "
                          "others did read it, make a new key pair)"});
  }
}

void CheckRoutes(Run& run) {
  if (FindMember(run.roster, run.settings.boardNode) == nullptr)
    run.faults.push_back({"board " + std::to_string(run.settings.boardNode) + " (BoardNode) is not in " +
                          kRosterName});
  if (!IsCoordinator(run)) return;
  for (const LeagueRoute& route : run.settings.routes)
    if (FindMember(run.roster, route.node) == nullptr)
      run.faults.push_back({"Route " + std::to_string(route.node) + ": no such board in " + kRosterName});
  for (const LeagueMember& member : run.roster.members) {
    if (member.node == kCoordinatorNode) continue;
    bool routed = std::any_of(run.settings.routes.begin(), run.settings.routes.end(),
                              [&](const LeagueRoute& r) { return r.node == member.node; });
    if (!routed)
      run.faults.push_back({"board " + std::to_string(member.node) +
                            " has no Route line: it gets no packets"});
  }
}

void LoadState(Run& run) {
  run.state.league = run.settings.leagueNumber;
  if (!FileExists(kLeagueStateName)) return;
  LeagueState kept;
  if (!ParseState(ReadWholeFile(kLeagueStateName), kept)) {
    MoveFile(kLeagueStateName, kBrokenState);
    run.faults.push_back({std::string(kLeagueStateName) + " is unreadable: kept as " + kBrokenState +
                          ", the league's rows come back with the next packets"});
    run.stateChanged = true;
    return;
  }
  // Another league's rows mean nothing here.
  if (kept.league == run.settings.leagueNumber) {
    run.state = kept;
  } else {
    run.stateChanged = true;
  }
}

std::string BoardName(const Run& run, int node) {
  const LeagueMember* member = FindMember(run.roster, node);
  return member != nullptr ? member->name : "board " + std::to_string(node);
}

void WriteLeagueBulletins(const Run& run) {
  UpdateMoment now{.date = DateText(), .time = TimeText()};
  std::vector<LeaguePlace> places = LeagueTopTen(run.state, run.month);
  int32_t scores[11] = {};
  std::string labels[11];
  for (int place = 1; place <= 10; place++) {
    labels[place] = "NO NAME";
    if (place > static_cast<int>(places.size())) continue;
    const LeaguePlace& row = places[place - 1];
    scores[place] = row.score;
    labels[place] = row.name + " (" + BoardName(run, row.board) + ")";
  }
  const std::string title = "Klinkum League Top Ten Scores";
  BulletinTexts texts = MakeTitledBulletins(title, scores, labels, now);
  ReplaceFile(kLeagueBulletinName, texts.plain);
  ReplaceFile(kLeagueAnsiBulletinName, texts.ansi);
  // The web page goes where the board's own is, when it has one.
  std::string directory;
  if (FileExists(kBoardScoreFileName)) {
    std::vector<std::string> lines = ReadTextLines(kBoardScoreFileName);
    if (!lines.empty()) directory = DirectoryPart(lines[0]);
  }
  if (FileExists(directory + kBoardWebPage)) {
    PageFields fields{.title = title, .when = now, .bbs = BoardName(run, run.settings.boardNode)};
    ReplaceFile(directory + kLeaguePageName, WholePage({"", "", fields.bbs}, directory, BulletinBlock(texts.ansi), fields));
  }
}

void LeagueWork(Run& run) {
  if (!FileExists(kRosterName)) {
    run.faults.push_back({std::string(kRosterName) + " is missing"});
    return;
  }
  run.roster = ParseRoster(ReadWholeFile(kRosterName));
  for (const std::string& fault : run.roster.faults) run.faults.push_back({fault});
  CheckBoard(run);
  CheckRoutes(run);
  LoadState(run);
  if (IsCoordinator(run)) TakeDirectory(run, run.settings.outbound, false);
  TakeOwnPacket(run);
  TakeDirectory(run, run.settings.inbound, true);
  SendBundles(run);
  SummariseUnlisted(run);
  // Also a state from before months to come were refused.
  size_t kept = run.state.snapshots.size();
  DropOldMonths(run.state, run.month);
  if (run.state.snapshots.size() != kept) run.stateChanged = true;
  if (run.stateChanged) ReplaceFile(kLeagueStateName, StateText(run.state));
  // Only now: a run cut short before the state was saved finds them again.
  for (const std::string& path : run.applied)
    if (DeleteFile(path) != 0) run.faults.push_back({path + ": applied but could not be removed"});
  WriteLeagueBulletins(run);
}

std::vector<std::string> Words(const std::string& command) {
  std::vector<std::string> words;
  size_t at = 0;
  while ((at = command.find_first_not_of(" \t", at)) != std::string::npos) {
    size_t end = std::min(command.find_first_of(" \t", at), command.size());
    words.push_back(command.substr(at, end - at));
    at = end;
  }
  return words;
}

// Logs what is new, remembers this run's faults for the next one and
// tells the sysop's command; true when something was new.
bool ReportFaults(const Run& run) {
  std::vector<std::string> before;
  if (FileExists(kFaultsName)) before = ReadTextLines(kFaultsName);
  std::vector<std::string> now, fresh;
  for (const Fault& fault : run.faults) {
    std::string text = WithoutControlBytes(fault.text);
    bool isNew = std::find(before.begin(), before.end(), text) == before.end();
    if (isNew || fault.event) LogLine(text);
    if (isNew) {
      fresh.push_back(text);
      // cron mails what a job prints: the sysop hears of a new fault without OnFault.
      std::fputs(("League: " + text + "\n").c_str(), stderr);
    }
    if (std::find(now.begin(), now.end(), text) == now.end()) now.push_back(text);
  }
  if (now != before) {
    std::string text;
    for (const std::string& line : now) text += line + "\r\n";
    if (now.empty()) {
      DeleteFile(kFaultsName);
    } else {
      ReplaceFile(kFaultsName, text);
    }
  }
  if (fresh.empty()) return false;
  if (!run.settings.onFault.empty()) {
    std::string list;
    for (const std::string& line : fresh) list += line + "\n";
    // No shell: the faults name files from outside and stay out of any command line.
    int code = RunProgram(Words(run.settings.onFault), kFaultsVariable, list);
    if (code != 0)
      LogLine("OnFault " + run.settings.onFault +
              (code < 0 ? " could not be run" : " ended with exit code " + std::to_string(code)));
  }
  return true;
}

// A file the rule refused, named where the sysop looks: the log and cron's mail.
void TellRefusal(const std::string& what) {
  LogLine(what);
  std::fputs(("League: " + what + "\n").c_str(), stderr);
}

}  // namespace

int RunLeague() {
  SetRefusalReporter(TellRefusal);
  if (!FileExists(kLeagueSettingsName)) {
    std::fputs("No league.cfg in this directory: this board is in no league.\n", stderr);
    return 1;
  }
  Run run;
  int lock = -1;
  try {
    lock = LockFileWithin(kLeagueLockName, {.seconds = kLockWaitSeconds, .stepMilliseconds = kLockStepMilliseconds});
    if (lock < 0) {
      // The faults are the running run's to remember: only the log and cron hear of this.
      std::string text = std::string(kLeagueLockName) + " held by another league run for " +
                         std::to_string(kLockWaitSeconds) + " s: this run did nothing";
      LogLine(text);
      std::fputs(("League: " + text + "\n").c_str(), stderr);
      return 1;
    }
    run.month = CurrentBoardMonth(kBoardScoreFileName);
    run.settings = ParseLeagueSettings(ReadWholeFile(kLeagueSettingsName));
    for (const std::string& fault : run.settings.faults) run.faults.push_back({fault});
    if (run.settings.faults.empty()) LeagueWork(run);
  } catch (...) {
    run.faults.push_back({"the league run stopped: " + ErrorText()});
  }
  bool fresh = false;
  try {
    fresh = ReportFaults(run);
  } catch (...) {
    LogLine("faults not remembered: " + ErrorText());
    fresh = true;
  }
  UnlockFile(lock);
  return fresh ? 1 : 0;
}

}  // namespace klinkum::game
