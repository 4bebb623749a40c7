/*
 * Runs the sysop's commands from the terminal, and the same entry check inside a call.
 * RunSysopCommand picks the command and turns any failure into a message and exit code 1. The
 * top-ten commands read the configuration, take the lock the nodes use, load the score file into
 * CurrentGame(), change it there and write out everything a game's update would write. That order
 * matters, because the writing step takes its scores, names and bulletin path from CurrentGame().
 */
#include "game/sysop_tools.h"

#include <cstdio>
#include <exception>

#include "door/call.h"
#include "door/end_call.h"
#include "door/start_door.h"
#include "game/game_state.h"
#include "game/league.h"
#include "game/league_settings.h"
#include "game/score_file.h"
#include "game/top_ten.h"
#include "game/top_ten_history.h"
#include "game/top_ten_web.h"
#include "platform/clock.h"
#include "platform/errors.h"
#include "platform/failure.h"
#include "platform/files.h"
#include "platform/log_file.h"
#include "platform/text.h"
#include "screen/colours.h"
#include "screen/display.h"
#include "screen/door_log.h"

namespace klinkum::game {

namespace {

// The name a fresh score file gives its unused places. Listing() skips by it and RemoveName()
// fills place 10 with it, so it has to stay the same text as in the file.
const char kPlaceholder[] = "NO NAME";

// Writes by length, so a percent sign in a name or path is not taken for a format. The flush keeps
// messages on the two streams in the order they were given.
void Say(std::FILE* stream, const std::string& text) {
  std::fwrite(text.data(), 1, text.size(), stream);
  std::fflush(stream);
}

// Lets a name be typed without quotes: the words "--top-ten-remove", "CFG", "Ada", "Lovelace"
// joined from index 2 give "Ada Lovelace". A start past the end gives an empty string.
std::string Joined(const std::vector<std::string>& words, size_t from) {
  std::string text;
  for (size_t i = from; i < words.size(); ++i) text += (i > from ? " " : "") + words[i];
  return text;
}

const char kDoorName[] = "Klinkum";
const char kFileStem[] = "Klinkum";

void Identify(const std::string& commandLine) {
  IdentifyDoor({.name = kDoorName, .version = " V 2.0", .fileStem = kFileStem, .commandLine = commandLine});
}

// Adds every finding to the report instead of stopping at the first, so one run shows the sysop
// all there is to correct. A board without the settings file takes no part in a league and gets no
// league findings.
void CheckLeague(CheckReport& report) {
  if (!FileExists(kLeagueSettingsName)) return;
  const LeagueSettings settings = ParseLeagueSettings(ReadWholeFile(kLeagueSettingsName));
  report.Fact("League: " + std::string(kLeagueSettingsName) + ", league " + std::to_string(settings.leagueNumber) +
              ", board " + std::to_string(settings.boardNode));
  for (const std::string& fault : settings.faults)
    report.Problem(std::string(kLeagueSettingsName) + ": " + fault, std::string("correct that line of ") + kLeagueSettingsName);
  for (const auto& [what, directory] : {std::pair{"Inbound", settings.inbound}, std::pair{"Outbound", settings.outbound}})
    if (!directory.empty() && !DirectoryExists(DirectoryPath(directory)))
      report.Problem(std::string("the ") + what + " directory " + directory + " of " + kLeagueSettingsName +
                         " is not there",
                     "create it, the directory the board's mailer serves for the league");
  if (!FileExists(kRosterName)) {
    report.Problem(std::string(kRosterName) + " (the roster) is missing",
                   "copy the league's roster into the door directory");
  } else {
    const Roster roster = ParseRoster(ReadWholeFile(kRosterName));
    for (const std::string& fault : roster.faults)
      report.Problem(fault, "ask the league for its current roster");
    // The board's own paragraph is looked for only in a roster without faults; in a faulty one it
    // might be absent just because of the fault, and the advice would mislead.
    if (roster.faults.empty() && FindMember(roster, settings.boardNode) == nullptr)
      report.Problem(std::string(kRosterName) + " has no paragraph of this board (node " +
                         std::to_string(settings.boardNode) + ")",
                     "give the league this board's Key line and take its new roster");
  }
  if (!FileExists(kLeagueKeyName))
    report.Problem(std::string(kLeagueKeyName) + " is missing: the board's packets would go unsigned and unsent",
                   "make one with klinkum --league-keygen in the door directory and give the league its Key line");
  else if (!OwnerOnly(kLeagueKeyName))
    report.Problem(std::string(kLeagueKeyName) + " is readable by others", "chmod 600 league.key");
}

// The month's files the nodes share and the ones a web server reads.
DirectoryCheck GameFiles(const Board& board) {
  const std::string stem = TrimmedStem(board);
  return {.directory = ".",
          .doorFiles = {ScoreFileName(board), stem + ".BLT", AnsiBulletinName(stem + ".BLT"), stem + ".LCK",
                        stem + ".LOG", "PHAND.ERR"},
          .webFiles = {WebPageName(board), WebBlockName(board), WebJsonName(board), "klinkum.css", "header.html",
                       "footer.html"}};
}

// The words after the command are joined into the door's command line, so the check sees the same
// options as the entry itself. The exit code is 0 only when the report is good, which lets a
// script test it.
int Check(const std::vector<std::string>& arguments) {
  if (arguments.size() < 2) {
    Say(stderr, "Usage: klinkum --check CONFIGFILE [the door entry's options]\n");
    return 1;
  }
  Identify(Joined(arguments, 1));
  const CheckReport report = CheckGameEntry({kFileStem, kDoorName, ""});
  Say(stdout, report.Text());
  return report.Good() ? 0 : 1;
}

// The lock as the nodes take it; a command waits as long as a node would.
int LockForCommand(const Board& board) {
  // Waits without a call, so there is no line or time limit to watch as in LockScoreFiles. Running
  // out of time raises the error that RunSysopCommand explains as a lock held too long.
  const int handle = LockFileWithin(TrimmedStem(board) + ".LCK", {.seconds = kLockLimitSeconds});
  if (handle < 0) RaiseFailure(Error::kDeviceTimeout);
  return handle;
}

// Given back however the command's step ends.
struct CommandLock {
  explicit CommandLock(const Board& board) : handle(LockForCommand(board)) {}
  ~CommandLock() { UnlockScoreFiles(handle); }
  // A copy would give the same handle back a second time, so copying is ruled out.
  CommandLock(const CommandLock&) = delete;
  CommandLock& operator=(const CommandLock&) = delete;
  int handle;
};

// Control bytes are taken out of the text before the line end is added, so a name containing a
// line break cannot split the entry in two.
void LogDone(const Board& board, const std::string& what) {
  AppendLogLine(TrimmedStem(board) + ".LOG",
                DateText() + " " + TimeText() + " Sysop: " + WithoutControlBytes(what) + "\r\n");
}

// A file the rule refused, named where the sysop looks: the log and the
// terminal the command runs on.
const Board* RefusalBoard = nullptr;  // the command's, while it runs

// The reporter is a plain function that receives only the text, so the board whose log it writes
// to comes from RefusalBoard.
void TellRefusal(const std::string& what) {
  if (RefusalBoard != nullptr) LogDone(*RefusalBoard, what);
  Say(stderr, what + "\n");
}

// The command's refusals are told while it runs, and never after.
struct RefusalsTold {
  // Keeps the address and not a copy, so the board must outlive this object. The pointer is set
  // before the reporter is installed and cleared after it is removed, so a refusal told in between
  // still finds its board.
  explicit RefusalsTold(const Board& board) {
    RefusalBoard = &board;
    SetRefusalReporter(TellRefusal);
  }
  ~RefusalsTold() {
    SetRefusalReporter(nullptr);
    RefusalBoard = nullptr;
  }
};

std::string Listing(const GameState& game) {
  std::string text;
  for (int place = 1; place <= 10; place++) {
    // Both conditions are needed: a real player with a score of 0 is still listed.
    if (game.TopScores[place] == 0 && game.TopNames[place] == kPlaceholder) continue;
    const std::string& name = game.TopNames[place];
    // The name is padded to 43 columns so that the scores line up: "Ada" gets 40 blanks, a name of
    // 42 gets one. Longer names also get one, because 43 minus their unsigned length would wrap
    // round to a huge count.
    text += (place < 10 ? " " : "") + std::to_string(place) + ". " + name +
            std::string(name.size() < 42 ? 43 - name.size() : 1, ' ') + std::to_string(game.TopScores[place]) + "\n";
  }
  return text.empty() ? "The top ten is empty.\n" : text;
}

// Rewrites what a game's update rewrites from the top ten in CurrentGame().
void WriteAsAGameWould(const Board& board) {
  // Relies on ReadTopTen having filled CurrentGame() and on the caller holding the lock, since it
  // rewrites the shared files.
  const GameState& game = CurrentGame();
  WriteBulletins(board, ScoreFileName(board), game.BulletinPath, game.TopScores, game.TopNames);
  WriteLeaguePacket(game.TopScores, game.TopNames);
}

// Takes `name` (any case) out; the places below move up and place 10 is
// empty. The name as the top ten had it, empty when it was not there.
std::string RemoveName(const std::string& name) {
  GameState& game = CurrentGame();
  for (int place = 1; place <= 10; place++) {
    if (UpperAscii(game.TopNames[place]) != UpperAscii(name)) continue;
    // A copy, because the shift below overwrites this place; a reference would return the next
    // player's name.
    const std::string listed = game.TopNames[place];
    // Stops at 9, as each step reads the place after it. Taking out place 8 moves 9 to 8 and 10 to
    // 9, and place 10 is then emptied.
    for (int below = place; below < 10; below++) {
      game.TopScores[below] = game.TopScores[below + 1];
      game.TopNames[below] = game.TopNames[below + 1];
    }
    game.TopScores[10] = 0;
    game.TopNames[10] = kPlaceholder;
    return listed;
  }
  return "";
}

// Reads the date and time of the file just found, so no other file search may come between. A
// missing file yields the present moment.
UpdateMoment LastWriteOf(const std::string& name) {
  if (FindFirstFile(name, 0) != 0) return {.date = DateText(), .time = TimeText()};
  const auto [month, day, year] = FoundFileDate();
  const auto [hour, minute, second] = FoundFileTime();
  char date[32], time[32];
  std::snprintf(date, sizeof date, "%02d-%02d-%04d", month, day, year);
  std::snprintf(time, sizeof time, "%02d:%02d:%02d", hour, minute, second);
  return {.date = date, .time = time};
}

void ResetMonth(const Board& board) {
  const std::string name = ScoreFileName(board);
  // The history is written before the score file is deleted, so a failure while keeping the month
  // leaves the scores in place. A file under 10 bytes holds no month worth keeping.
  if (FileExists(name) && FileLength(name) >= 10) KeepFinishedMonth(board, ReadTextLines(name), LastWriteOf(name), {.part = true});
  // A fresh month: the score file starts with no score, as after the first game of a month.
  DeleteFile(name);
  // The score file is gone now, so this creates a fresh one and loads its empty places into
  // CurrentGame(). The write after it then brings the bulletins into line with that empty top ten.
  ReadTopTen(board);
  WriteAsAGameWould(board);
}

int TopTen(const std::vector<std::string>& arguments) {
  const std::string& command = arguments[0];
  const bool remove = command == "--top-ten-remove";
  // Removal needs the command, the configuration file and at least one word of a name; the other
  // commands need only the first two.
  if (arguments.size() < (remove ? 3u : 2u)) {
    Say(stderr, "Usage: klinkum " + command + " CONFIGFILE" + (remove ? " NAME" : "") + "\n");
    return 1;
  }
  Identify(arguments[1]);
  // The configuration gives the board's name for the web files, as in a call.
  const DoorEntry entry = ReadDoorEntry();
  if (entry.configError != 0) {
    Say(stderr, "The configuration file " + arguments[1] + " cannot be read: error " +
                    std::to_string(entry.configError) + " (" + ErrorText(entry.configError) + ")\n");
    return 1;
  }
  const Board board(kFileStem, kDoorName, entry.bbsName);
  // Declared after the board, whose address it keeps, and outside the block that holds the lock,
  // so refusals are still reported while the lock is given back.
  const RefusalsTold refusals(board);
  const std::string name = Joined(arguments, 2);
  int code = 0;
  // The block is a function of its own so that each early return gives the lock back and still
  // reaches the final return with its exit code.
  [&] {
    const CommandLock lock(board);
    // Done under the lock, when no other node can be in the middle of an update that needs its
    // temporary copy.
    RemoveTemporaryCopies(ScoreFileName(board));
    if (command == "--top-ten") {
      // Tested first because ReadTopTen would create a missing file, and a command that only lists
      // must not do that.
      if (!FileExists(ScoreFileName(board))) {
        Say(stdout, "No score file: no game was played this month.\n");
        return;
      }
      ReadTopTen(board);
      Say(stdout, Listing(CurrentGame()));
    } else if (remove) {
      ReadTopTen(board);
      // An empty argument must not reach RemoveName(): places without a record have empty names,
      // and the first of them would match.
      const std::string listed = name.empty() ? "" : RemoveName(name);
      if (listed.empty()) {
        Say(stderr, name + " is not in the top ten.\n");
        // Returns before anything is rewritten or logged, so a mistyped name leaves the bulletins
        // as they are.
        code = 1;
        return;
      }
      WriteAsAGameWould(board);
      LogDone(board, "took " + listed + " out of the top ten");
      Say(stdout, "Took " + listed + " out of the top ten.\n" + Listing(CurrentGame()));
    } else {
      ResetMonth(board);
      LogDone(board, "started a new month of the top ten; the last one is kept in history/");
      Say(stdout, "Started a new month; the last one is kept in history/.\n");
    }
  }();
  return code;
}

}  // namespace

// A league file that cannot be read becomes one more problem in the report, so the findings about
// the entry itself are not lost with it.
CheckReport CheckGameEntry(const Board& board) {
  CheckReport report = CheckEntryNow(GameFiles(board));
  try {
    CheckLeague(report);
  } catch (...) {
    report.Problem("the league's files cannot be read: error " + std::to_string(CurrentFailure().error),
                   "make them readable for the door's user");
  }
  return report;
}

void ShowEntryCheck(Call& call) {
  try {
    CheckReport report = CheckGameEntry(call);
    CheckOpenLine(report);
    ClearScreen();
    call.Print("Klinkum: a check of this door entry", {.fg = kYellow, .newLine = true});
    // The screen gets the report wrapped to 79 columns, while the log below gets each line
    // unbroken.
    for (const std::string& line : report.Lines(79)) call.Print(line, {.fg = kLightGrey, .newLine = true});
    const std::vector<std::string> lines = report.Lines(std::string::npos);
    for (const std::string& line : lines) LogCallNote("check: " + WithoutControlBytes(line));
    call.PressEnter();
    NoteCallOutcome(report.Good() ? "check shown, no problems" : "check shown, " + std::to_string(report.problems.size()) + " problems");
  } catch (...) {
    NoteCallOutcome("check stopped: error " + std::to_string(CurrentFailure().error));
  }
  // Stands after the try block, so the call ends here whether the check was shown or stopped by an
  // error.
  EndCall("N", {.handBack = false});
}

// The option names are compared literally in RunSysopCommand, so a new or renamed option has to be
// changed in both places.
std::vector<std::pair<std::string, std::string>> SysopOptions() {
  return {{"--check", "CONFIGFILE [options]: check the entry, play nothing"},
          {"--top-ten", "CONFIGFILE: list the month's top ten"},
          {"--top-ten-remove", "CONFIGFILE NAME: take NAME out of the top ten"},
          {"--top-ten-reset", "CONFIGFILE: keep the month in history/, start anew"}};
}

// Returns -1 when the first word is no sysop command, which keeps that case apart from the exit
// codes 0 and 1 of a command that ran.
int RunSysopCommand(const std::vector<std::string>& arguments) {
  if (arguments.empty()) return -1;
  const std::string& command = arguments[0];
  const bool topTen = command == "--top-ten" || command == "--top-ten-remove" || command == "--top-ten-reset";
  if (command != "--check" && !topTen) return -1;
  // By the time the handler runs, unwinding has destroyed the command's objects, so the lock is
  // already given back when the message appears.
  try {
    return command == "--check" ? Check(arguments) : TopTen(arguments);
  } catch (...) {
    // The door's own file errors too: a refused file is no crash.
    const RunTimeFailure failure = CurrentFailure();
    Say(stderr, command + " stopped: error " + std::to_string(failure.error) + " (" + ErrorText(failure.error) +
                    ")" + (failure.error == Error::kDeviceTimeout ? ": the score files' lock is held too long" : "") +
                    "\n");
    return 1;
  }
}

}  // namespace klinkum::game
