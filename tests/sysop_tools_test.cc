// The sysop's own tools through the real program: --check on door entries
// as sysops get them wrong, and the top ten kept by hand while nodes play.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstdio>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/door_files.h"
#include "tests/support/door_process.h"
#include "tests/support/game_play.h"
#include "tests/support/program_run.h"

namespace {

using std::chrono::milliseconds;

// Every file below the directory with its bytes, mode and time of last write.
std::map<std::string, std::string> Snapshot(const std::string& directory) {
  // Keyed by full path, so two snapshots compare equal only for the same directory. The directory
  // itself gets no entry, only what lies below it, and a new file directly in it therefore adds
  // just its own key.
  std::map<std::string, std::string> files;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(directory)) {
    struct stat info;
    // lstat describes a symbolic link itself, not its target. An entry that is gone by the time it
    // is looked at is left out instead of failing the test.
    if (lstat(entry.path().c_str(), &info) != 0) continue;
    // The time goes down to nanoseconds, so a file rewritten with the very same bytes still shows
    // up as changed.
    std::string state = std::to_string(info.st_mode) + " " + std::to_string(info.st_mtim.tv_sec) + "." +
                        std::to_string(info.st_mtim.tv_nsec);
    if (entry.is_regular_file()) {
      // A file that cannot be opened gives no bytes: the loop ends at once and the entry is
      // compared by mode and time alone.
      std::FILE* file = std::fopen(entry.path().c_str(), "rb");
      char buffer[4096];
      for (size_t n; file != nullptr && (n = std::fread(buffer, 1, sizeof buffer, file)) > 0;) state.append(buffer, n);
      if (file != nullptr) std::fclose(file);
    }
    files[entry.path().string()] = state;
  }
  return files;
}

// One broken door entry and what --check must say about it. The defaults describe a sound setup,
// so a case names only what it breaks. The cases use designated initializers, which must follow
// the order of these fields.
struct EntryCase {
  const char* name;
  std::vector<std::string> arguments;  // after "--check DOOR.CFG"
  std::vector<std::string> doorSys;    // empty: none written
  std::string firstConfigLine;         // empty: the DOOR.SYS beside it
  // Applies to the door process only; the files the test prepares are written under the test's own
  // mask.
  mode_t umask = 022;
  mode_t directoryMode = 0755;
  // The same number is passed as the group. Zero also means that the case can run without root.
  unsigned user = 0;                   // run as another user (root only)
  bool league = false;                 // league.cfg and its roster, no key
  bool privateWebPage = false;         // Klinkum.html of mode 0600, as umask 077 left it
  // Both this and the mend are searched for as plain substrings, so a text that goes on with a
  // path is cut before it, as in "Mend: chmod o+x ".
  std::string expected;                // in the report
  std::string mend;                    // the change it names
  // A 1 also makes the test demand that the report counts exactly one problem.
  int exitCode = 1;
};

// The first 31 lines of the good drop file, so that its length is the only thing wrong with it.
std::vector<std::string> ShortDoorSys() {
  std::vector<std::string> lines = DoorSysLines();
  lines.resize(31);
  return lines;
}

// Each case builds a fresh door directory, takes a snapshot, runs --check to its end and compares
// exit code, report and directory. The order matters: everything the test writes or changes the
// mode of must be done before the snapshot, or it would count as a change made by the check.
TEST(EntryCheck, NamesEachMistakeOfADoorEntryWithItsMendAndChangesNoFile) {
  const bool root = geteuid() == 0;
  const EntryCase cases[] = {
      {.name = "a good entry", .arguments = {"/FD"}, .doorSys = DoorSysLines(),
       .expected = "The door reaches the caller: standard input and output (/FD)",
       .mend = "No problems: a call would start and play.", .exitCode = 0},
      {.name = "/FD forgotten, a remote caller's drop file", .arguments = {}, .doorSys = DoorSysLines(),
       .expected = "the drop file describes a remote caller on COM1 and /FD is missing: the door would open "
                   "/dev/ttyS0",
       .mend = "Mend: add /FD to the door entry's command line."},
      {.name = "a drop file the door does not read", .arguments = {"/FD"}, .doorSys = DoorSysLines(),
       .firstConfigLine = "CHAIN.TXT", .expected = "the drop file CHAIN.TXT is none the door reads",
       .mend = "Mend: choose one of these in the BBS's door entry and put its path on line 1 of DOOR.CFG."},
      {.name = "a 31-line DOOR.SYS", .arguments = {"/FD"}, .doorSys = ShortDoorSys(),
       .expected = "DOOR.SYS has 31 lines, the door needs all 52",
       .mend = "Mend: choose the 52-line DOOR.SYS in the BBS's door entry."},
      {.name = "a private directory", .arguments = {"/FD"}, .doorSys = DoorSysLines(), .directoryMode = 0700,
       .expected = "the door directory is private (mode 0700): a web server of another user cannot reach the "
                   "web files",
       .mend = "Mend: chmod o+x "},
      {.name = "umask 077 with web files", .arguments = {"/FD"}, .doorSys = DoorSysLines(), .umask = 077,
       .expected = "under umask 077 the web files are written mode 0600, which a web server of another user "
                   "cannot read",
       .mend = "Mend: start the door with umask 022 (002 for nodes of one group)."},
      {.name = "a web page the door wrote under umask 077", .arguments = {"/FD"}, .doorSys = DoorSysLines(),
       .privateWebPage = true, .expected = "a web server of another user cannot read Klinkum.html 0600",
       .mend = "Mend: chmod o+r Klinkum.html."},
      {.name = "a league without its key", .arguments = {"/FD"}, .doorSys = DoorSysLines(), .league = true,
       .expected = "1 problem:\r\n1. league.key is missing: the board's packets would go unsigned and unsent",
       .mend = "Mend: make one with klinkum --league-keygen in the door directory"},
      {.name = "a directory the door's user cannot write", .arguments = {"/FD"}, .doorSys = DoorSysLines(),
       .user = 60131, .expected = "the door directory is not writable for 60131, the user the door runs as",
       .mend = "Mend: chown 60131 "},
  };
  for (const EntryCase& entry : cases) {
    SCOPED_TRACE(entry.name);
    // Leaves out this one case and goes on with the others; GTEST_SKIP would return from the whole
    // test.
    if (entry.user != 0 && !root) {
      std::printf("[ skipped ] %s: needs root to run the check as another user\n", entry.name);
      continue;
    }
    DoorProcess door;
    const std::string drop = entry.firstConfigLine.empty() ? door.Path("DOOR.SYS") : entry.firstConfigLine;
    door.WriteFile("DOOR.CFG", CrLfText(ConfigLines(drop)));
    if (!entry.doorSys.empty()) door.WriteFile("DOOR.SYS", CrLfText(entry.doorSys));
    // A league complete except for league.key: the roster lists node 2, the board's own number,
    // with a key of 64 hex digits, and both packet directories exist. That leaves the missing key
    // as the single problem to report.
    if (entry.league) {
      door.WriteFile("league.cfg", "LeagueNumber 7\nBoardNode 2\nInbound in\nOutbound out\n");
      door.WriteFile("league.nodes", "Node 2\nName Harbour Lights\nAddress 1:2/2\nKey " + std::string(64, 'a') + "\n");
      std::filesystem::create_directories(door.Path("in"));
      std::filesystem::create_directories(door.Path("out"));
    }
    if (entry.privateWebPage) {
      door.WriteFile("Klinkum.html", "<html></html>\n");
      // An explicit chmod gives the page mode 0600 whatever mask the test itself runs under.
      ASSERT_EQ(chmod(door.Path("Klinkum.html").c_str(), 0600), 0);
    }
    // Another user needs search permission on the parent too. Without it the case of user 60131
    // could not even reach the door directory, and a private parent would get in the way of the
    // cases about modes.
    ASSERT_EQ(chmod(std::filesystem::path(door.WorkDir()).parent_path().c_str(), 0755), 0);
    ASSERT_EQ(chmod(door.WorkDir().c_str(), entry.directoryMode), 0);
    const std::map<std::string, std::string> before = Snapshot(door.WorkDir());
    std::vector<std::string> arguments = {"--check", "DOOR.CFG"};
    arguments.insert(arguments.end(), entry.arguments.begin(), entry.arguments.end());
    // The mask belongs to the whole process and is inherited by the child, so it is set just
    // before the start and put back right after. Otherwise later cases would write their files
    // under 077.
    const mode_t mask = umask(entry.umask);
    door.Start({.program = KlinkumBinary(), .arguments = arguments, .line = LineKind::kStandardIo,
                .user = entry.user, .group = entry.user});
    umask(mask);
    EXPECT_EQ(door.WaitForExit(), entry.exitCode) << door.Received();
    // Prints the first extra argument only, which is enough as no case here has more than one. The
    // temporary string behind c_str() lives until the printf is done.
    std::printf("[ report ] %s: klinkum %s%s\n%s", entry.name, "--check DOOR.CFG",
                entry.arguments.empty() ? "" : (" " + entry.arguments[0]).c_str(), door.Received().c_str());
    EXPECT_NE(door.Received().find(entry.expected), std::string::npos) << door.Received();
    EXPECT_NE(door.Received().find(entry.mend), std::string::npos) << door.Received();
    // Each mistake alone: the rest of the entry is good.
    if (entry.exitCode == 1) EXPECT_NE(door.Received().find("\r\n1 problem:\r\n"), std::string::npos);
    // Covers bytes, modes and times: a check that created, touched or rewrote anything below the
    // door directory fails here, even if the contents came out the same.
    EXPECT_EQ(Snapshot(door.WorkDir()), before);
    ASSERT_EQ(chmod(door.WorkDir().c_str(), 0700), 0);
  }
}

// One way for a BBS to hand over the line, and the report /CHECK must give on it. The last text in
// `expected` has a second duty: it must also be on the caller's screen, so the order of the texts
// matters.
struct CheckCall {
  const char* name;
  LineKind line;
  std::vector<std::string> arguments;  // after DOOR.CFG
  // Chooses both the file name put in DOOR.CFG and the contents written under that name, so the
  // two cannot disagree.
  bool door32 = false;                 // DOOR32.SYS of the inherited socket, else DOOR.SYS
  std::vector<std::pair<std::string, std::string>> environment = {};
  std::vector<std::string> expected;   // each in what the caller got
  CallerTerminal caller = CallerTerminal::kCp437;
  bool callerAnswers = true;
};

// /CHECK as the BBS starts the door: the report reaches whoever called, the
// log keeps it, and the drop file is left as the BBS wrote it.
TEST(EntryCheck, CheckInTheDoorEntryShowsTheLineTheBbsHandedOver) {
  const CheckCall calls[] = {
      {.name = "a pseudo-terminal with /FD", .line = LineKind::kStandardIo, .arguments = {"/FD", "/CHECK"},
       .expected = {"Line handed over: a terminal without modem lines (a pseudo-terminal), standard input and output, raw bytes",
                    "Caller's terminal: answered the cursor probe; it shows CP437",
                    "Window: 80x25 (the terminal's size)", "No problems: a call would start and play."}},
      {.name = "a UTF-8 terminal on a pseudo-terminal", .line = LineKind::kStandardIo, .arguments = {"/FD", "/CHECK"},
       .expected = {"Caller's terminal: answered the cursor probe; it shows UTF8 (detected: a 3-byte character "
                    "moved the cursor 1 column)"},
       .caller = CallerTerminal::kUtf8},
      {.name = "a terminal that does not answer", .line = LineKind::kStandardIo, .arguments = {"/FD", "/CHECK"},
       .expected = {"Caller's terminal: did not answer the cursor probe within 500 ms; the door sends CP437",
                    "Window: 80x25 (the terminal's size)"},
       .callerAnswers = false},
      {.name = "an inherited socket", .line = LineKind::kInheritedSocket, .arguments = {"/CHECK"}, .door32 = true,
       .expected = {"Line handed over: a socket, descriptor 5, telnet",
                    "Caller's terminal: answered the cursor probe; it shows CP437",
                    "Window: 80x25 (as the caller's terminal reported it)",
                    "No problems: a call would start and play."}},
      {.name = "/TCP:", .line = LineKind::kTcpListener, .arguments = {"/TCP:127.0.0.1:{port}", "/CHECK"},
       .expected = {"Line handed over: a TCP connection the door opened", "raw bytes",
                    "Caller's terminal: answered the cursor probe; it shows CP437",
                    "Window: 80x25 (as the caller's terminal reported it)"}},
      {.name = "/FD forgotten on the caller's pseudo-terminal", .line = LineKind::kStandardIo,
       .arguments = {"/CHECK"}, .environment = {{"COM1", "/dev/klinkum-no-such-port"}},
       .expected = {"Line handed over: none open, the report is on the door's own terminal",
                    "the caller's line could not be opened: error",
                    "looks like the caller's (a pseudo-terminal the BBS made for the door), yet /FD is",
                    "Mend: add /FD to the door entry's command line."}},
  };
  for (const CheckCall& call : calls) {
    SCOPED_TRACE(call.name);
    DoorProcess door;
    const std::string drop = call.door32 ? "DOOR32.SYS" : "DOOR.SYS";
    door.WriteFile("DOOR.CFG", CrLfText(ConfigLines(door.Path(drop))));
    door.WriteFile(drop, CrLfText(call.door32 ? Door32SysLines() : DoorSysLines()));
    const std::map<std::string, std::string> before = Snapshot(door.WorkDir());
    std::vector<std::string> arguments = {"DOOR.CFG"};
    arguments.insert(arguments.end(), call.arguments.begin(), call.arguments.end());
    door.Start({.program = KlinkumBinary(), .arguments = arguments, .line = call.line,
                .environment = call.environment, .caller = call.caller, .callerAnswers = call.callerAnswers});
    // The report ends with a pause, so the prompt for ENTER means that all of it has arrived. The
    // copy in `shown` is taken before the key is sent and holds nothing that comes later.
    ASSERT_TRUE(door.WaitForText("ENTER")) << door.Received();
    std::string shown = door.Received();
    door.Type("\r");
    // The exit code is 0 even for the case whose report names a problem, unlike --check, which
    // returns 1 for one.
    EXPECT_EQ(door.WaitForExit(), 0) << door.Screen();
    std::printf("[ report ] /CHECK, %s:\n%s\n", call.name, door.ReadFile("Klinkum.LOG").c_str());
    // The report is cut to the screen's width; the log has each line whole.
    const std::string log = door.ReadFile("Klinkum.LOG");
    for (const std::string& text : call.expected) EXPECT_NE(log.find(text), std::string::npos) << text << "\n" << log;
    // Whoever called sees it: on the line, or on the door's own terminal.
    EXPECT_NE(shown.find("Line handed over: "), std::string::npos) << shown;
    // Sixty characters are compared because the screen may cut a long line. The UTF-8 text is the
    // only last entry longer than that and is compared up to "it shows UTF8 "; the others are
    // compared whole.
    EXPECT_NE(shown.find(call.expected.back().substr(0, 60)), std::string::npos) << shown;
    // Esc, bell and form feed: the log must stay plain text, free of the control codes meant for a
    // terminal. The length 3 is given explicitly.
    EXPECT_EQ(log.find_first_of(std::string("\x1B\x07\x0C", 3)), std::string::npos) << log;
    // The drop file as the BBS wrote it; only the log and the lock are new.
    std::map<std::string, std::string> after = Snapshot(door.WorkDir());
    // Snapshot keys are full paths, so the log is taken out by its full path. Everything else must
    // match the state before the start, the drop file's time of writing included.
    after.erase(door.Path("Klinkum.LOG"));
    EXPECT_EQ(after, before);
  }
}

// Eight cheats above everyone; the sysop takes them out one by one while
// two nodes end their games. Every update runs under the lock: the games'
// scores stay and no cheat comes back.
TEST(TopTenByHand, RemovingNamesWhileTwoNodesPlayLosesNoScore) {
  if (FakeTimeLibrary().empty()) GTEST_SKIP() << "libfaketime is not installed";
  DoorProcess nodes[2];
  // Both nodes must share one door directory, and with it one score file and one lock. The second
  // node's own directory is replaced by a link to the first. This has to come before any file is
  // written there, as remove() throws on a directory that is not empty.
  std::filesystem::remove(nodes[1].WorkDir());
  std::filesystem::create_directory_symlink(nodes[0].WorkDir(), nodes[1].WorkDir());
  std::string seed = "Klinkum.BLT\r\n";
  // Scores run from 900 for Cheat 1 (1000 - 100) down to 200 for Cheat 8 (1000 - 800).
  for (int cheat = 1; cheat <= 8; cheat++)
    seed += " " + std::to_string(1000 - cheat * 100) + " ,Cheat " + std::to_string(cheat) + "\r\n";
  // Two free rows fill the table to ten, one for each player, so both games find a place even if
  // they end before the first removal.
  seed += "0,NO NAME\r\n0,NO NAME\r\n";
  nodes[0].WriteFile("Klinkum.BUL", seed);
  const char* players[2] = {"ANN SMITH", "BOB JONES"};
  for (int n = 0; n < 2; n++) {
    // Each node has its own configuration, NODE1.SYS.CFG or NODE2.SYS.CFG, pointing to its own
    // drop file in DOOR1 or DOOR2. Only the drop files are separate; the scores are shared.
    const std::string drop = "NODE" + std::to_string(n + 1) + ".SYS";
    std::vector<std::string> doorSys = DoorSysLines();
    // Index 9 is the tenth line of DOOR.SYS, the caller's name. It is given in capitals here and
    // expected as "Ann Smith" and "Bob Jones" in the files.
    doorSys[9] = players[n];
    nodes[0].WriteFile(drop + ".CFG", CrLfText(ConfigLines(nodes[0].Path("DOOR" + std::to_string(n + 1) + "/DOOR.SYS"))));
    std::filesystem::create_directories(nodes[0].Path("DOOR" + std::to_string(n + 1)));
    nodes[0].WriteFile("DOOR" + std::to_string(n + 1) + "/DOOR.SYS", CrLfText(doorSys));
    nodes[n].Start({.program = KlinkumBinary(), .arguments = {drop + ".CFG", "/FD"}, .line = LineKind::kStandardIo,
                    .environment = FastClock(10)});
    GoToForcePrompt(nodes[n]);
  }
  // Both nodes to their last throw; that one goes with the removals.
  for (DoorProcess& node : nodes) {
    // Row 9, column 75 counts the throws left. The loop waits for 25, 24 and so on down to 1 and
    // throws with force 43 each time but the last, so 24 throws are made and both nodes stop at
    // the prompt for the final one.
    for (int left = 25; left >= 1; left--) {
      ASSERT_TRUE(WaitForField(node, 9, 75, Signed(left), false)) << node.Screen();
      ASSERT_TRUE(node.WaitForText(kForcePrompt)) << node.Screen();
      if (left > 1) node.Type("43\r");
    }
  }
  // Filled by the sysop thread alone and read only after its join(), so it needs no lock of its
  // own.
  std::vector<ProgramResult> removals;
  std::thread sysop([&] {
    // The removals run one after the other, each a process of its own. The name comes as two
    // arguments in lower case, "cheat" and "3", and must still match "Cheat 3".
    for (int cheat = 1; cheat <= 8; cheat++)
      removals.push_back(RunProgram({.program = KlinkumBinary(),
                                     .arguments = {"--top-ten-remove", "NODE1.SYS.CFG", "cheat", std::to_string(cheat)},
                                     .directory = nodes[0].WorkDir()}));
  });
  // Sent while the removals are running, so that the nodes' updates at the end of their games
  // compete with them for the score file.
  for (DoorProcess& node : nodes) node.Type("43\r");
  int scores[2] = {};
  for (int n = 0; n < 2; n++) {
    // A counter of 0 shows that the last throw has been counted; only then is the score beside it
    // final. It is read from five columns starting at column 60, and atoi skips the blanks before
    // the number.
    ASSERT_TRUE(WaitForField(nodes[n], 9, 75, " 0 ", false)) << nodes[n].Screen();
    scores[n] = std::atoi(nodes[n].Row(9).substr(59, 5).c_str());
  }
  // The longer wait allows for a node whose update has to take its turn with the other node and
  // the removals.
  for (DoorProcess& node : nodes) {
    EXPECT_TRUE(node.WaitForText("Klinkum Top Ten Scores", kLongWait)) << node.Screen();
    EXPECT_TRUE(node.WaitForText("ENTER")) << node.Screen();
    node.Type("\r");
  }
  sysop.join();
  for (DoorProcess& node : nodes) EXPECT_EQ(node.WaitForExit(milliseconds(10000)), 0) << node.Screen();
  for (const ProgramResult& removal : removals) EXPECT_EQ(removal.exitCode, 0) << removal.errorOutput;

  // Read after both nodes and the sysop thread have finished, so no update can still be under way.
  const std::string scoreFile = nodes[0].ReadFile("Klinkum.BUL");
  std::printf("[ figure ] games of %d and %d, eight removals beside them:\n%s", scores[0], scores[1], scoreFile.c_str());
  EXPECT_EQ(scoreFile.find("Cheat"), std::string::npos) << scoreFile;
  const std::string names[2] = {"Ann Smith", "Bob Jones"};
  const std::string plain = nodes[0].ReadFile("Klinkum.BLT");
  const std::string json = nodes[0].ReadFile("Klinkum.json");
  for (int n = 0; n < 2; n++) {
    // A game that ended at 0 or below is not expected in the table, whose free rows stand at 0.
    if (scores[n] <= 0) continue;
    // The whole record is matched, so a score of 85 must appear as " 85 ,Ann Smith" with its line
    // end. A name left with another score would not pass.
    EXPECT_NE(scoreFile.find(" " + std::to_string(scores[n]) + " ," + names[n] + "\r\n"), std::string::npos)
        << scoreFile;
    EXPECT_NE(plain.find(names[n]), std::string::npos) << plain;
    EXPECT_NE(json.find(names[n]), std::string::npos) << json;
  }
  EXPECT_EQ(plain.find("Cheat"), std::string::npos) << plain;
  EXPECT_EQ(json.find("Cheat"), std::string::npos) << json;
  const std::string log = nodes[0].ReadFile("Klinkum.LOG");
  // Cheat 8 is the last one the thread removes, so its log entry belongs to the final removal.
  EXPECT_NE(log.find("Sysop: took Cheat 8 out of the top ten"), std::string::npos) << log;
}

}  // namespace

namespace {

// Three names and seven free rows make the ten of the table. The free rows are written "0,NO
// NAME", without the blanks the program puts round a score, so a file the program has rewritten
// differs from this text even where the names are the same.
std::string SeedTopTen() {
  return "Klinkum.BLT\r\n 90 ,Ann Smith\r\n 80 ,A Cheat\r\n 70 ,Bob Jones\r\n" + std::string() +
         "0,NO NAME\r\n0,NO NAME\r\n0,NO NAME\r\n0,NO NAME\r\n0,NO NAME\r\n0,NO NAME\r\n0,NO NAME\r\n";
}

// Runs the program to its end in the door's directory and returns its exit code and output. The
// DoorProcess serves only as the owner of that directory and is never started.
ProgramResult Sysop(const DoorProcess& door, std::vector<std::string> arguments) {
  return RunProgram({.program = KlinkumBinary(), .arguments = std::move(arguments), .directory = door.WorkDir()});
}

// The lock as a node holds it while it rewrites the month's files.
int HoldLock(const DoorProcess& door) {
  // Created if no run has made it yet. flock waits until the lock is free, and the lock stays held
  // after the return: the caller must release it and close the descriptor.
  const int fd = open(door.Path("Klinkum.LCK").c_str(), O_RDWR | O_CREAT, 0666);
  EXPECT_EQ(flock(fd, LOCK_EX), 0);
  return fd;
}

TEST(TopTenByHand, ListsRemovesAndStartsANewMonthAsAGameWould) {
  DoorProcess door;
  door.WriteFile("DOOR.CFG", CrLfText(ConfigLines(door.Path("DOOR.SYS"))));
  door.WriteFile("Klinkum.BUL", SeedTopTen());

  ProgramResult list = Sysop(door, {"--top-ten", "DOOR.CFG"});
  EXPECT_EQ(list.exitCode, 0) << list.errorOutput;
  std::printf("[ report ] klinkum --top-ten DOOR.CFG\n%s", list.output.c_str());
  EXPECT_NE(list.output.find(" 1. Ann Smith"), std::string::npos) << list.output;
  EXPECT_NE(list.output.find(" 3. Bob Jones"), std::string::npos) << list.output;

  ProgramResult missing = Sysop(door, {"--top-ten-remove", "DOOR.CFG", "Nobody"});
  EXPECT_EQ(missing.exitCode, 1);
  EXPECT_NE(missing.errorOutput.find("Nobody is not in the top ten."), std::string::npos) << missing.errorOutput;
  // A name that is not found must leave the file byte for byte as it was; even rewriting the same
  // table would show in the free rows.
  EXPECT_EQ(door.ReadFile("Klinkum.BUL"), SeedTopTen());
  ProgramResult noConfig = Sysop(door, {"--top-ten-remove", "NONE.CFG", "a", "cheat"});
  EXPECT_EQ(noConfig.exitCode, 1);
  EXPECT_NE(noConfig.errorOutput.find("The configuration file NONE.CFG cannot be read: error 53"), std::string::npos)
      << noConfig.errorOutput;

  // While a node holds the lock nothing is touched; then the removal runs.
  const int lock = HoldLock(door);
  ProgramResult removal;
  // The removal blocks until the lock is released, so it runs in a thread while the test looks at
  // the file. `removal` may be read only after the join.
  std::thread sysop([&] { removal = Sysop(door, {"--top-ten-remove", "DOOR.CFG", "a", "cheat"}); });
  // Gives the program time to start and get as far as the lock before the file is looked at.
  std::this_thread::sleep_for(milliseconds(300));
  EXPECT_EQ(door.ReadFile("Klinkum.BUL"), SeedTopTen());
  // The explicit unlock frees the lock even if a child process inherited the descriptor; close()
  // alone would leave it held until the last copy was closed.
  flock(lock, LOCK_UN);
  close(lock);
  sysop.join();
  EXPECT_EQ(removal.exitCode, 0) << removal.errorOutput;
  std::printf("[ report ] klinkum --top-ten-remove DOOR.CFG a cheat\n%s", removal.output.c_str());
  const std::string scores = door.ReadFile("Klinkum.BUL");
  // rfind with position 0 tests for a prefix. Bob Jones has moved up to second place, and the free
  // rows now have the program's own form " 0 ,NO NAME".
  EXPECT_EQ(scores.rfind("Klinkum.BLT\r\n 90 ,Ann Smith\r\n 70 ,Bob Jones\r\n 0 ,NO NAME\r\n", 0), 0u) << scores;
  // Every file made from the table must follow the removal. Looking for Bob Jones as well keeps an
  // empty or missing file from passing just because it has no cheat in it.
  for (const char* file : {"Klinkum.BLT", "KlinkumG.BLT", "Klinkum.html", "Klinkum.json"}) {
    SCOPED_TRACE(file);
    const std::string text = door.ReadFile(file);
    EXPECT_EQ(text.find("Cheat"), std::string::npos) << text;
    EXPECT_NE(text.find("Bob Jones"), std::string::npos) << text;
  }
  // The board's name from the configuration file, as a call has it.
  EXPECT_NE(door.ReadFile("Klinkum.json").find("\"bbs\": \"Test Board\""), std::string::npos)
      << door.ReadFile("Klinkum.json");
  // The log gives the name as the table had it, "A Cheat", not as it was typed.
  EXPECT_NE(door.ReadFile("Klinkum.LOG").find("Sysop: took A Cheat out of the top ten"), std::string::npos);

  ProgramResult reset = Sysop(door, {"--top-ten-reset", "DOOR.CFG"});
  EXPECT_EQ(reset.exitCode, 0) << reset.errorOutput;
  std::printf("[ report ] klinkum --top-ten-reset DOOR.CFG\n%s", reset.output.c_str());
  std::string kept;
  // The file is found by its extension, so the test does not depend on its name. If there is none,
  // `kept` stays empty and the next check fails.
  for (const auto& entry : std::filesystem::directory_iterator(door.Path("history")))
    if (entry.path().extension() == ".txt") kept = door.ReadFile("history/" + entry.path().filename().string());
  EXPECT_NE(kept.find("Bob Jones"), std::string::npos) << kept;
  // The old month must be gone from the live files, while Ann Smith, its leader with 90, has to
  // appear in KlinkumH.BLT.
  EXPECT_EQ(door.ReadFile("Klinkum.BUL").find("Ann Smith"), std::string::npos) << door.ReadFile("Klinkum.BUL");
  EXPECT_EQ(door.ReadFile("Klinkum.BLT").find("Ann Smith"), std::string::npos);
  EXPECT_EQ(door.ReadFile("Klinkum.json").find("Ann Smith"), std::string::npos);
  EXPECT_NE(door.ReadFile("KlinkumH.BLT").find("Ann Smith"), std::string::npos);
  EXPECT_NE(door.ReadFile("Klinkum.LOG").find("Sysop: started a new month of the top ten"), std::string::npos);
}

// In a league the removal sends the board's month as a game's update does.
TEST(TopTenByHand, ARemovalInALeagueWritesTheBoardsPacket) {
  DoorProcess door;
  // Makes the board's key, which the packet needs, and at the same time finds out whether this
  // build has the league at all; if not, the test is skipped.
  ProgramResult keys = Sysop(door, {"--league-keygen"});
  if (keys.exitCode != 0) GTEST_SKIP() << "this build has no league: " << keys.errorOutput;
  door.WriteFile("DOOR.CFG", CrLfText(ConfigLines(door.Path("DOOR.SYS"))));
  door.WriteFile("Klinkum.BUL", SeedTopTen());
  door.WriteFile("league.cfg", "LeagueNumber 7\nBoardNode 2\nInbound in\nOutbound out\n");
  std::filesystem::create_directories(door.Path("in"));
  std::filesystem::create_directories(door.Path("out"));
  ProgramResult removal = Sysop(door, {"--top-ten-remove", "DOOR.CFG", "A Cheat"});
  EXPECT_EQ(removal.exitCode, 0) << removal.errorOutput;
  // The sequence file did not exist before, so 1 stands for the first packet. A removal that sent
  // the month twice would show here or in the count of files in `out`.
  EXPECT_EQ(door.ReadFile("KlinkumL.SEQ"), "1\r\n");
  EXPECT_TRUE(door.FileExists("KlinkumL.OWN"));
  // The empty braces become the end iterator, so this counts the entries in the outbound
  // directory: exactly one packet.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(door.Path("out")), {}), 1);
  EXPECT_EQ(door.ReadFile("KlinkumL.OWN").find("Cheat"), std::string::npos);
}

}  // namespace
