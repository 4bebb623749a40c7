// The door's log, the start-up failures a caller is told of, and the
// command line, through the real program started as a BBS starts it.
#include <gtest/gtest.h>

#include <signal.h>

#include <chrono>
#include <thread>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "tests/support/door_files.h"
#include "tests/support/door_process.h"
#include "tests/support/program_run.h"

namespace {

using namespace std::chrono_literals;

// The log's lines without their stamps ("MM-DD-YYYY HH:MM:SS").
std::vector<std::string> LogLines(DoorProcess& door, const std::string& name) {
  std::vector<std::string> lines;
  for (const std::string& line : SplitLines(door.ReadFile(name))) {
    EXPECT_GT(line.size(), 19u);
    EXPECT_EQ(line.substr(2, 1) + line.substr(5, 1) + line.substr(13, 1), "--:") << line;
    lines.push_back(line.size() > 19 ? line.substr(19) : line);
  }
  return lines;
}

void StartProbe(DoorProcess& door, const std::vector<std::string>& arguments, LineKind line,
                const std::string& clock) {
  door.WriteFile("DOOR.CFG", CrLfText(ConfigLines(door.Path("DOOR.SYS"))));
  door.WriteFile("DOOR.SYS", CrLfText(DoorSysLines()));
  door.Start({.program = DoorProbeBinary(),
              .arguments = arguments,
              .line = line,
              .environment = FakeTimeEnvironment(clock)});
}

TEST(DoorLog, HangUpAndKeyboardTimeOutEachLeaveTheirLines) {
  if (FakeTimeLibrary().empty()) GTEST_SKIP() << "libfaketime is not installed";
  struct Row {
    const char* name;
    std::vector<std::string> arguments;
    LineKind line;
    const char* clock;
    bool hangUp;
    const char* how;
  } rows[] = {
      {"hang-up on COM1", {"DOOR.CFG"}, LineKind::kComPort, "+0", true, "carrier lost"},
      {"hang-up with /FD", {"DOOR.CFG", "/FD"}, LineKind::kStandardIo, "+0", true, "carrier lost"},
      // 300 idle seconds on a clock a hundred times as fast.
      {"keyboard time-out", {"DOOR.CFG", "/FD"}, LineKind::kStandardIo, "+0 x100", false,
       "keyboard time-out"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    DoorProcess door;
    StartProbe(door, row.arguments, row.line, row.clock);
    ASSERT_TRUE(door.WaitForText("Your name? ")) << door.Screen() << door.ErrorOutput();
    EXPECT_EQ(LogLines(door, "Probe.LOG"), std::vector<std::string>{" Node 1 John Doe: call starts"});
    if (row.hangUp) door.HangUp();
    ASSERT_EQ(door.WaitForExit(15s), 0) << door.Screen() << door.ErrorOutput();
    EXPECT_EQ(LogLines(door, "Probe.LOG"),
              (std::vector<std::string>{" Node 1 John Doe: call starts",
                                        std::string(" Node 1 John Doe: call ends: ") + row.how}));
    EXPECT_FALSE(door.FileExists("PHAND.ERR"));
  }
}

// A DOOR.SYS that cannot describe a caller stops the door with the cause in
// the log and the file left as the BBS wrote it; one with CR line ends is
// read as its CR LF twin.
TEST(DoorLog, BrokenDropFilesAreLoggedAndLeftAsTheyWere) {
  std::string crOnly;
  for (const std::string& line : DoorSysLines()) crOnly += line + "\r";
  std::string fiveLines;
  for (size_t i = 0; i < 5; ++i) fiveLines += DoorSysLines()[i] + "\r\n";
  struct Row {
    const char* name;
    std::string bytes;
    const char* logged;  // nullptr: the call starts
  } rows[] = {
      {"empty", "", "start-up failed: error 62 (Input Past End) in line 30; DOOR.SYS has 0 lines; "
                    "a caller's name and time need 19"},
      {"five lines", fiveLines, "start-up failed: error 62 (Input Past End) in line 30; DOOR.SYS has 5 "
                                "lines; a caller's name and time need 19"},
      {"CR line ends", crOnly, nullptr},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    DoorProcess door;
    door.WriteFile("DOOR.CFG", CrLfText(ConfigLines(door.Path("DOOR.SYS"))));
    door.WriteFile("DOOR.SYS", row.bytes);
    door.Start({.program = DoorProbeBinary(), .arguments = {"DOOR.CFG"}});
    if (row.logged == nullptr) {
      ASSERT_TRUE(door.WaitForText("Your name? ")) << door.Screen() << door.ErrorOutput();
      EXPECT_EQ(LogLines(door, "Probe.LOG"), std::vector<std::string>{" Node 1 John Doe: call starts"});
      door.HangUp();
      ASSERT_EQ(door.WaitForExit(), 0);
      EXPECT_EQ(SplitLines(door.ReadFile("DOOR.SYS")), DoorSysLines());  // back with CR LF
      continue;
    }
    ASSERT_EQ(door.WaitForExit(10s), 0) << door.ErrorOutput();
    const std::vector<std::string> log = LogLines(door, "Probe.LOG");
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0], std::string(": ") + row.logged);
    EXPECT_EQ(door.ReadFile("DOOR.SYS"), row.bytes);
    EXPECT_EQ(door.ReadFile("PHAND.ERR").rfind("Porthand: ERROR #  62  in Line 30  ON ", 0), 0u);
  }
}

// A local game on a headless BBS machine, ended by the BBS's SIGTERM: no
// line to lose, yet the end is logged.
TEST(DoorLog, SignalThatEndsALocalGameIsLogged) {
  DoorProcess door;
  door.Start({.program = KlinkumBinary(), .arguments = {"LOCAL"}});
  for (int i = 0; i < 100 && door.ReadFile("Klinkum.LOG").empty(); ++i)
    std::this_thread::sleep_for(20ms);
  ASSERT_EQ(LogLines(door, "Klinkum.LOG"), std::vector<std::string>{" Node 1 Sysop: call starts"});
  ASSERT_EQ(kill(door.Pid(), SIGTERM), 0);
  ASSERT_EQ(door.WaitForExit(), 0) << door.ErrorOutput();
  EXPECT_EQ(LogLines(door, "Klinkum.LOG"),
            (std::vector<std::string>{" Node 1 Sysop: call starts", " Node 1 Sysop: call ends: ended"}));
}

// Under /FD nobody sees the local screen: the log has the reason, PHAND.ERR
// the errors it has always had, and the caller one plain line.
TEST(DoorLog, StartUpFailureUnderFdIsLoggedAndToldToTheCaller) {
  if (FakeTimeLibrary().empty()) GTEST_SKIP() << "libfaketime is not installed";
  struct Row {
    const char* name;
    std::vector<std::string> config;  // empty: none written
    std::string logged;
    std::string errorLog;             // PHAND.ERR without its date and time
  } rows[] = {
      {"configuration file missing", {}, ": start-up failed: error 53 (File not found) in line 10",
       "Porthand: ERROR #  53  in Line 10  ON "},
      {"unknown drop-file name", ConfigLines("/bbs/node1/USER.TXT"),
       ": start-up failed: configuration error: the drop file /BBS/NODE1/USER.TXT is none of "
       "USERS.SYS, PCBOARD.SYS, DOOR.SYS, DOOR32.SYS, CALLINFO.BBS, USERINFO.DAT, DORINFOx.DEF, "
       "SFDOORS.DAT, GTUSER.BBS, TRIBBS.SYS; line 1 of DOOR.CFG names it",
       ""},
      {"token that did not resolve", ConfigLines("node%PCBNODE%/DOOR.SYS"),
       ": start-up failed: error 53 (File not found) in line 30; %PCBNODE% in the drop-file "
       "path: PCBNODE is not set",
       "Porthand: ERROR #  53  in Line 30  ON "},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    DoorProcess door;
    if (!row.config.empty()) door.WriteFile("DOOR.CFG", CrLfText(row.config));
    std::vector<std::pair<std::string, std::string>> environment = FakeTimeEnvironment("+0 x10");
    environment.push_back({"PCBNODE", ""});
    door.Start({.program = KlinkumBinary(),
                .arguments = {"DOOR.CFG", "/FD"},
                .line = LineKind::kStandardIo,
                .environment = environment});
    ASSERT_EQ(door.WaitForExit(15s), 0) << door.ErrorOutput();
    EXPECT_EQ(door.Row(1), "Klinkum could not start; the sysop can see why in its log.");
    // One CR LF, though the line was the BBS's cooked terminal.
    EXPECT_EQ(door.Received(), "Klinkum could not start; the sysop can see why in its log.\r\n");
    EXPECT_EQ(LogLines(door, "Klinkum.LOG"), std::vector<std::string>{row.logged});
    EXPECT_EQ(door.ReadFile("PHAND.ERR").substr(0, row.errorLog.size()), row.errorLog);
  }
}

// What a BBS got wrong, through the real program under /FD: the log names
// the cause (and where to look), and no control byte reaches the log or
// the drop file handed back.
TEST(DoorLog, RefusalsAndFaultsNameTheirCause) {
  if (FakeTimeLibrary().empty()) GTEST_SKIP() << "libfaketime is not installed";
  const auto doorSys = [](std::map<size_t, std::string> changes) {
    std::vector<std::string> lines = DoorSysLines();
    for (const auto& [line, text] : changes) lines[line - 1] = text;
    return CrLfText(lines);
  };
  struct Case {
    const char* name;
    std::string configLine;  // line 1 of DOOR.CFG
    std::map<std::string, std::string> files;
    std::vector<std::string> logged;  // each in the log, after its stamp
  } cases[] = {
      {"PCBOARD.SYS without its PCBOARD.DAT", "PCBOARD.SYS", {{"PCBOARD.SYS", std::string(128, '1')}},
       {": start-up failed: error 53 (File not found) in line 60; PCBOARD.DAT not found at PCBOARD.DAT "
        "(beside the drop file; PCBDAT is not set)"}},
      {"a garbage first configuration line", "\x1b[31m\agar\x01" "bage\xFF", {},
       {": start-up failed: configuration error: the drop file [31MGARBAGE\xFF is none of USERS.SYS, "
        "PCBOARD.SYS, DOOR.SYS, DOOR32.SYS, CALLINFO.BBS, USERINFO.DAT, DORINFOx.DEF, SFDOORS.DAT, "
        "GTUSER.BBS, TRIBBS.SYS; line 1 of DOOR.CFG names it; it holds control bytes, left out here"}},
      {"minutes left of abc", "DOOR.SYS", {{"DOOR.SYS", doorSys({{19, "abc"}})}},
       {" John Doe: DOOR.SYS line 19 (minutes left) holds no number: \"abc\", read as 0",
        " John Doe: call ends: time expired"}},
      {"minutes left of x", "DOOR.SYS", {{"DOOR.SYS", doorSys({{19, "x"}})}},
       {" John Doe: DOOR.SYS line 19 (minutes left) holds no number: \"x\", read as 0"}},
      {"NUL bytes in fields", "DOOR.SYS",
       {{"DOOR.SYS", doorSys({{10, std::string("JOHN\0 DOE", 9)}, {11, std::string("SPRING\0FIELD", 12)}})}},
       {" John Doe: DOOR.SYS line 10 holds control bytes; they are left out",
        " John Doe: DOOR.SYS line 11 holds control bytes; they are left out",
        " John Doe: call ends: carrier lost"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DoorProcess door;
    door.WriteFile("DOOR.CFG", CrLfText({c.configLine, "Test Board", "Sam", "Sysop"}));
    for (const auto& [name, bytes] : c.files) door.WriteFile(name, bytes);
    const ProgramResult run = RunProgram({.program = KlinkumBinary(),
                                          .arguments = {"DOOR.CFG", "/FD"},
                                          .directory = door.WorkDir(),
                                          .environment = FakeTimeEnvironment("+0 x10")});
    ASSERT_EQ(run.exitCode, 0) << run.errorOutput;
    const std::string log = door.ReadFile("Klinkum.LOG");
    for (const std::string& line : c.logged) EXPECT_NE(log.find(line + "\r\n"), std::string::npos) << line << "\n" << log;
    for (const char* written : {"Klinkum.LOG", "DOOR.SYS"}) {
      const std::string bytes = door.ReadFile(written);
      for (char b : bytes)
        EXPECT_FALSE(static_cast<unsigned char>(b) < 32 && b != '\r' && b != '\n') << written << ": " << bytes;
    }
  }
}

// A BBS that starts the door under /FD with standard input at /dev/null:
// the end of that input is the caller gone, seen at the first look, and
// the call is handed back as after any hang-up.
TEST(DoorLog, StandardInputAtItsEndIsAHangUp) {
  DoorProcess door;
  door.WriteFile("DOOR.CFG", CrLfText(ConfigLines(door.Path("DOOR.SYS"))));
  door.WriteFile("DOOR.SYS", CrLfText(DoorSysLines()));
  const ProgramResult run =
      RunProgram({.program = KlinkumBinary(), .arguments = {"DOOR.CFG", "/FD"}, .directory = door.WorkDir()});
  ASSERT_EQ(run.exitCode, 0) << run.errorOutput;
  EXPECT_EQ(LogLines(door, "Klinkum.LOG"),
            (std::vector<std::string>{" Node 1 John Doe: call starts", " Node 1 John Doe: call ends: carrier lost"}));
  EXPECT_EQ(SplitLines(door.ReadFile("DOOR.SYS")).size(), DoorSysLines().size());
  EXPECT_EQ(door.ReadFile("PHAND.ERR"), "");
}

TEST(DoorLog, HelpAndVersionPrintAndEnd) {
  struct Row {
    const char* option;
    std::string first;  // the first row printed
  } rows[] = {
      {"--version", "Klinkum V 2.0"},
      {"--help", "Klinkum V 2.0, a door for bulletin-board systems."},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.option);
    DoorProcess door;
    door.Start({.program = KlinkumBinary(), .arguments = {row.option}, .line = LineKind::kStandardIo});
    ASSERT_EQ(door.WaitForExit(), 0) << door.ErrorOutput();
    EXPECT_EQ(door.Row(1), row.first);
    if (std::string(row.option) == "--help") {
      EXPECT_EQ(door.Row(2),
                "Usage: klinkum CONFIGFILE [/FD] [LOCAL] [/DROP:path] [/NODE:n] [/TCP:host:port]");
      // The usage goes on under its first option rather than past column 80.
      EXPECT_EQ(door.Row(3), "               [/SHELL] [/RAW] [/CHARSET:set] [/CHECK]");
      for (const char* option : {"  /FD ", "  LOCAL ", "  /DROP:path ", "  /NODE:n ", "  /TCP:host:port ",
                                 "  /SHELL ", "  /RAW ", "  /CHARSET:set ", "  /CHECK ", "  --check ",
                                 "  --top-ten ", "  --top-ten-remove ", "  --top-ten-reset ",
                                 "  --league-keygen ", "  --league-run ", "  --help "})
        EXPECT_NE(door.Screen().find(option), std::string::npos) << option << door.Screen();
      // Each option on a row of its own within 80 columns, the descriptions in
      // one column, also after the longest option.
      const size_t column = door.Row(4).find("the door's configuration file");
      ASSERT_NE(column, std::string::npos) << door.Row(4);
      for (int row = 4; row <= 21; row++) {
        const std::string text = door.Row(row);
        SCOPED_TRACE(text);
        ASSERT_GT(text.size(), column);
        EXPECT_EQ(text.substr(column - 2, 2), "  ");
        EXPECT_NE(text[column], ' ');
      }
      EXPECT_EQ(door.Row(21).substr(0, 11), "  --version");
    }
    EXPECT_FALSE(door.FileExists("Klinkum.LOG"));
  }
}

// One configuration file for every node: the node and the drop file come
// from the command line, as a BBS puts them there.
TEST(DoorLog, NodeAndDropFileFromTheCommandLine) {
  const auto kLongAgo = std::filesystem::file_time_type::clock::now() - 1000h;
  struct Row {
    const char* name;
    std::vector<std::string> arguments;
    const char* greeted;
    const char* handedBack;  // the drop file written back
  } rows[] = {
      {"node 1", {"DOOR.CFG", "/FD", "/NODE:1"}, "ANN, You Need Color On", "node1/DOOR.SYS"},
      {"node 2", {"DOOR.CFG", "/NODE:2", "/FD"}, "BOB, You Need Color On", "node2/DOOR.SYS"},
      {"drop file given", {"/DROP:elsewhere/door.sys", "DOOR.CFG", "/FD"}, "CAROL, You Need Color On",
       "elsewhere/door.sys"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    DoorProcess door;
    door.WriteFile("DOOR.CFG", CrLfText(ConfigLines("node%PCBNODE%/door.sys")));
    const std::vector<std::pair<const char*, const char*>> callers = {
        {"node1/DOOR.SYS", "ANN ONE"}, {"node2/DOOR.SYS", "BOB TWO"}, {"elsewhere/door.sys", "CAROL THREE"}};
    for (const auto& [file, name] : callers) {
      std::filesystem::create_directories(std::filesystem::path(door.Path(file)).parent_path());
      std::vector<std::string> lines = DoorSysLines();
      lines[9] = name;
      door.WriteFile(file, CrLfText(lines));
      std::filesystem::last_write_time(door.Path(file), kLongAgo);
    }
    door.Start({.program = KlinkumBinary(),
                .arguments = row.arguments,
                .line = LineKind::kStandardIo,
                .environment = {{"PCBNODE", "7"}}});  // the command line comes first
    ASSERT_TRUE(door.WaitForText(row.greeted)) << door.Screen() << door.ErrorOutput();
    door.HangUp();
    ASSERT_EQ(door.WaitForExit(), 0) << door.ErrorOutput();
    for (const auto& [file, name] : callers) {
      SCOPED_TRACE(file);
      // Only the caller's own drop file is written back.
      EXPECT_EQ(std::filesystem::last_write_time(door.Path(file)) != kLongAgo,
                std::string(file) == row.handedBack);
    }
  }
}

}  // namespace
