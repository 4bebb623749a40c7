// One league run: the packets of Inbound (and the board's own) checked and
// applied, the refused ones moved to Inbound/bad/, new ones forwarded by
// the coordinator, the state saved, the league's bulletins written, the
// faults logged and told to the sysop's OnFault command.
#include <algorithm>
#include <cstdio>
#include <exception>

#include "door/call.h"
#include "game/league.h"
#include "game/league_packet.h"
#include "game/league_settings.h"
#include "game/league_state.h"
#include "game/score_file.h"
#include "game/top_ten.h"
#include "game/top_ten_web.h"
#include "platform/clock.h"
#include "platform/failure.h"
#include "platform/files.h"
#include "platform/log_file.h"
#include "platform/signing.h"
#include "platform/system.h"
#include "platform/text.h"

namespace klinkum::game {

namespace {

const std::string kDoorLog = "Klinkum.LOG";
const std::string kBoardScoreFile = "Klinkum.BUL";
const std::string kBoardWebPage = "Klinkum.html";
const std::string kBadDirectory = "bad";
const std::string kBrokenState = "KlinkumL.BAD";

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

// An 8.3 name of letters and digits: a name a mailer wrote from what the
// other side sent never becomes any other path (no "\\", no "..").
bool EndsInKlp(const std::string& name) {
  return name.size() >= 4 && UpperAscii(name.substr(name.size() - 4)) == ".KLP";
}

bool IsPacketName(const std::string& name) {
  if (name.size() < 5 || name.size() > 12 || !EndsInKlp(name)) return false;
  return std::all_of(name.begin(), name.end() - 4, [](char c) {
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
  });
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
  return "";
}

// The packet's bytes, read only when its size is within bounds.
PacketRead ReadPacketFile(const std::string& path) {
  PacketRead read;
  try {
    if (FileLength(path) > kLargestPacket) {
      read.reason = "larger than " + std::to_string(kLargestPacket) + " bytes";
      return read;
    }
    return ParsePacket(ReadWholeFile(path));
  } catch (...) {
    read.reason = "unreadable (" + ErrorText() + ")";
    return read;
  }
}

void Forward(Run& run, const PacketRead& read, const std::string& bytes) {
  if (!IsCoordinator(run)) return;
  std::string name = PacketFileName(read.packet.board, read.packet.sequence);
  for (const LeagueRoute& route : run.settings.routes) {
    if (route.node == read.packet.board) continue;
    try {
      ReplaceFile(DirectoryPath(route.directory) + name, bytes);
    } catch (...) {
      run.faults.push_back({"Route " + std::to_string(route.node) + " " + route.directory +
                            ": cannot write " + name + " (" + ErrorText() + ")"});
    }
  }
}

void Refuse(Run& run, const std::string& directory, const std::string& name,
            const std::string& reason) {
  std::string bad = DirectoryPath(directory) + kBadDirectory;
  std::string where = "Inbound " + name + ": " + reason;
  try {
    MakeDirectory(bad);
    MoveFile(DirectoryPath(directory) + name, DirectoryPath(bad) + name);
    run.faults.push_back({where + "; moved to " + kBadDirectory + "/", true});
  } catch (...) {
    run.faults.push_back({where + "; could not be moved to " + kBadDirectory + "/ (" +
                          ErrorText() + ")", true});
  }
}

// Applies a trusted packet; a new snapshot goes on to the members.
void Take(Run& run, const PacketRead& read, const std::string& bytes) {
  if (!ApplySnapshot(run.state, read.packet)) return;
  run.stateChanged = true;
  Forward(run, read, bytes);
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
  for (const std::string& name : ListFiles(directory)) {
    if (!IsPacketName(name)) {
      // Its name is the other side's: it goes into no path and no log line.
      if (EndsInKlp(name))
        run.faults.push_back({std::string(inbound ? "Inbound" : "Outbound") +
                              ": a .KLP file whose name is not 8.3 letters and digits, left there"});
      continue;
    }
    std::string path = DirectoryPath(directory) + name;
    PacketRead read = ReadPacketFile(path);
    std::string reason = Distrust(run, read);
    if (!inbound && reason.empty() && read.packet.board != run.settings.boardNode)
      reason = "a packet of board " + std::to_string(read.packet.board) + " in this board's Outbound";
    if (!reason.empty()) {
      if (inbound) {
        Refuse(run, directory, name, reason);
      } else {
        run.faults.push_back({"Outbound " + name + ": " + reason});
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
  std::vector<LeaguePlace> places = LeagueTopTen(run.state, MonthKey(now));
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
  if (FileExists(kBoardScoreFile)) {
    std::vector<std::string> lines = ReadTextLines(kBoardScoreFile);
    if (!lines.empty()) directory = DirectoryPart(lines[0]);
  }
  if (FileExists(directory + kBoardWebPage)) {
    PageFields fields{.title = title, .when = now};
    ReplaceFile(directory + kLeaguePageName, WholePage(CurrentCall(), directory, BulletinBlock(texts.ansi), fields));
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
  if (run.stateChanged) {
    DropOldMonths(run.state, MonthKey({.date = DateText(), .time = ""}));
    ReplaceFile(kLeagueStateName, StateText(run.state));
  }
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
    lock = LockFile(kLeagueLockName);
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
