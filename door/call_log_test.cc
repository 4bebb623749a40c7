// The door's log as start-up, the end of the call and the error trap write
// it, and the command line's /DROP: and /NODE:, on the in-memory platform.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "door/door_testing.h"
#include "door/end_call.h"
#include "door/start_door.h"
#include "door/sysop_keys.h"
#include "dropfiles/caller_global.h"
#include "dropfiles/pcboard_samples.h"
#include "platform/system.h"
#include "screen/door_log.h"

namespace klinkum {

namespace {

// Runs the door's start-up and its ways of ending against the in-memory platform, then reads back
// Klinkum.LOG, PHAND.ERR and what went to the caller. A test lays down DOOR.CFG and a drop file,
// sets the command tail and calls StartDoor, which takes its input from those files and from the
// globals behind TheCaller and TheDoor. Steps expected to end the program run inside Ends, so that
// the test goes on afterwards. The globals outlive a row of a table, so each loop calls Fresh
// first; files outlive Fresh, so a test removes those that would blur its result.
class CallLogTest : public DoorTest {
 protected:
  // The identity goes in after the base set-up. FileStem decides the log's name, so it has to
  // match the Klinkum.LOG that LogLines opens.
  void SetUp() override {
    DoorTest::SetUp();
    TheCaller().DoorName = "Klinkum";
    TheCaller().DoorVersion = " V 2.0";
    TheDoor().FileStem = "Klinkum";
  }

  // A new row of a table: as at the start of a test, the directory kept.
  void Fresh() {
    // All resets come before SetUp, which would otherwise have its name, version and stem wiped
    // again. The fake clock starts over too, which lets a table expect exact times such as
    // 12:00:00.
    ResetCallerRecord();
    ResetDoorGlobals();
    ResetFakePlatform();
    SetUp();
  }

  void PutConfig(const std::string& line1, const std::vector<std::string>& more = {}) {
    std::vector<std::string> lines = {line1, "Test BBS", "Sam", "Sysop"};
    lines.insert(lines.end(), more.begin(), more.end());
    PutLines("DOOR.CFG", lines);
  }

  // The klinkum:: is needed: a bare Ends would find this member first and call itself without end.
  static bool Ends(const std::function<void()>& step) { return klinkum::Ends(step); }

  // True when start-up ended the program, false when StartDoor returned with a call under way.
  static bool StartEnds(const std::string& tail) {
    TheDoor().CommandTail = tail;
    return Ends(StartDoor);
  }

  // A remote caller from the sample DOOR.SYS (JOHN Q PUBLIC, node 3) on COM1.
  void StartSampleCall(const std::string& tail = "DOOR.CFG") {
    // Both files must exist before StartDoor, which follows the tail to DOOR.CFG and its first
    // line to DOOR.SYS.
    PutBytes("DOOR.SYS", Sample("door_sys_full.txt"));
    PutConfig("DOOR.SYS");
    TheDoor().CommandTail = tail;
    StartDoor();
  }

  // The log's lines without their stamps ("MM-DD-YYYY HH:MM:SS"): the
  // fake clock moves on with every pause.
  std::vector<std::string> LogLines() const {
    std::vector<std::string> lines;
    // A log that was never written counts as no lines, so a test sees an empty list instead of a
    // failed read.
    const std::string text = Exists("Klinkum.LOG") ? Contents("Klinkum.LOG") : "";
    for (size_t at = 0; at < text.size();) {
      const size_t end = text.find("\r\n", at);
      // The break matters: npos + 2 wraps round to 1, and the loop would start again at the second
      // byte.
      if (end == std::string::npos) {
        ADD_FAILURE() << "a line without CR LF: " << text.substr(at);
        break;
      }
      // The stamp takes 19 characters: ten of date, a blank, eight of time, with colons at 13 and
      // 16. What follows is kept with its leading blank, " Node 3 ..."; a start-up failure has its
      // colon there instead.
      const std::string line = text.substr(at, end - at);
      EXPECT_EQ(line.substr(0, 11), "01-02-1995 ");
      EXPECT_EQ(line.substr(13, 1) + line.substr(16, 1), "::") << line;
      lines.push_back(line.substr(19));
      at = end + 2;
    }
    return lines;
  }
};

TEST_F(CallLogTest, OneLineWhenTheCallStartsAndOneForHowItEnds) {
  static constexpr int16_t kF8 = 0x4200;
  struct Row {
    const char* name;
    std::function<void()> end;
    std::string how;
  } rows[] = {
      {"carrier lost", [] { Line.Carrier = false; SendString("x"); }, "carrier lost"},
      {"keyboard time-out",
       [] {
         // The idle start is read before the clock moves, so 301 seconds have gone by without a
         // key, one more than DoorConfig's default limit of 300.
         int32_t idleStart = SecondsSinceMidnight();
         AdvanceFakeClock(301 * 1000);
         CheckTimeLimits(idleStart);
       },
       "keyboard time-out"},
      {"time expired",
       [] {
         // One minute is below the default minimum of two. The idle start is the present moment,
         // so the idle limit cannot be what ends this call.
         TheCaller().MinutesLeftNow = 1;
         int32_t idleStart = SecondsSinceMidnight();
         CheckTimeLimits(idleStart);
       },
       "time expired"},
      {"sysop's F8", [] { SysopKeys(kF8); }, "sysop dropped the caller"},
      {"the game's outcome", [] { NoteCallOutcome("game over, score 57"); EndCall("N"); },
       "game over, score 57"},
      {"no outcome told", [] { EndCall(""); }, "ended"},
      {"write-back fails",
       [] {
         // The path is spoiled after start-up has read the real drop file, so it is the write-back
         // that fails, and its error takes the place of the plain "ended".
         TheCaller().DropFilePath = "/nonexistent-dir/DOOR.SYS";
         EndCall("N");
       },
       "error 76 (Path not found) in line 9919"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    Fresh();
    // Fresh keeps the directory; an old log would add its lines to the two counted below.
    std::filesystem::remove(At("Klinkum.LOG"));
    StartSampleCall();
    ASSERT_TRUE(Line.Open);
    EXPECT_TRUE(Ends(row.end));
    std::vector<std::string> lines = LogLines();
    // Exactly two, however many routines an ending passes through: none may log the end a second
    // time.
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0], " Node 3 John Q Public: call starts");
    EXPECT_EQ(lines[1], " Node 3 John Q Public: call ends: " + row.how);
    // The plain notice belongs to failed start-ups, so a call that did start must leave none.
    EXPECT_EQ(Line.SentUnopened, "");
  }
}

TEST_F(CallLogTest, StartUpFailuresLeaveALineAndTellTheCallerUnderFd) {
  struct Row {
    const char* name;
    std::vector<std::string> config;  // empty: no configuration file
    std::map<std::string, std::string> environment;
    std::string tail;
    std::string logged;    // after the stamp
    std::string errorLog;  // PHAND.ERR, as the error trap has always written it
  } rows[] = {
      {"no configuration file named", {}, {}, "", ": start-up failed: no configuration file named on the command line", ""},
      {"configuration file missing", {}, {}, "DOOR.CFG",
       ": start-up failed: error 53 (File not found) in line 10",
       "Porthand: ERROR #  53  in Line 10  ON 01-02-1995 AT 12:00:00\r\n"},
      {"unknown drop-file name", {"/BBS/NODE1/DOOR.TXT"}, {}, "DOOR.CFG",
       ": start-up failed: configuration error: the drop file /BBS/NODE1/DOOR.TXT is none of "
       "USERS.SYS, PCBOARD.SYS, DOOR.SYS, DOOR32.SYS, CALLINFO.BBS, USERINFO.DAT, DORINFOx.DEF, "
       "SFDOORS.DAT, GTUSER.BBS, TRIBBS.SYS; line 1 of DOOR.CFG names it",
       ""},
      {"token without a value", {"NODE%PCBNODE%/DOOR.SYS"}, {}, "DOOR.CFG",
       ": start-up failed: error 53 (File not found) in line 30; %PCBNODE% in the drop-file "
       "path: PCBNODE is not set",
       "Porthand: ERROR #  53  in Line 30  ON 01-02-1995 AT 12:00:03\r\n"},
  };
  for (const Row& row : rows) {
    // Each row runs with and without /FD. The log and the error file must come out the same; what
    // differs is the notice to the caller.
    for (const bool fd : {false, true}) {
      SCOPED_TRACE(std::string(row.name) + (fd ? " /FD" : ""));
      Fresh();
      // DOOR.CFG goes as well, since a row without a configuration must not find one left by
      // another row.
      for (const char* name : {"Klinkum.LOG", "PHAND.ERR", "DOOR.CFG"})
        std::filesystem::remove(At(name));
      // Set after Fresh, which resets the platform, and before start-up expands the tokens in the
      // path.
      System.Environment = row.environment;
      if (!row.config.empty()) PutConfig(row.config[0]);
      // With an empty tail the second pass is " /FD" alone, which must still count as no
      // configuration file named.
      EXPECT_TRUE(StartEnds(row.tail + (fd ? " /FD" : "")));
      EXPECT_EQ(LogLines(), std::vector<std::string>{row.logged});
      // A missing file compares as empty text. Rows that fail with an error number append a line
      // here; those told in words leave the file unwritten.
      EXPECT_EQ(Exists("PHAND.ERR") ? Contents("PHAND.ERR") : "", row.errorLog);
      // Each of these failures comes before the line is opened, so the notice cannot have gone
      // over an opened one.
      EXPECT_EQ(Line.Opens, 0);
      // One plain line on the line the BBS connected, and only there.
      EXPECT_EQ(Line.SentUnopened,
                fd ? "Klinkum could not start; the sysop can see why in its log.\r\n" : "");
    }
  }
}

// Ends that no routine of the door logs itself still leave their line.
TEST_F(CallLogTest, AnEndNothingElseLoggedLeavesALine) {
  std::string sys = SamplePcboardSys();
  SetText(sys, 18, "     ");  // PCBoard's "this door must not run"
  PutBytes("PCBOARD.SYS", sys);
  PutConfig("PCBOARD.SYS");
  EXPECT_TRUE(StartEnds("DOOR.CFG /FD"));
  // No cause was recorded, so the log gets a general text, worded as a failed start-up because no
  // call had begun.
  EXPECT_EQ(LogLines(), std::vector<std::string>{": start-up failed: stopped; the local screen shows why"});
  EXPECT_EQ(Line.SentUnopened, "Klinkum could not start; the sysop can see why in its log.\r\n");

  // A local game that a signal ends.
  Fresh();
  std::filesystem::remove(At("Klinkum.LOG"));
  TheDoor().CommandTail = "LOCAL";
  StartDoor();
  // EndProgram is called directly, past EndCall and with no outcome noted, yet the closing line
  // must still appear.
  EXPECT_TRUE(Ends([] { EndProgram(); }));
  EXPECT_EQ(LogLines(), (std::vector<std::string>{" Node 1 Sysop: call starts",
                                                  " Node 1 Sysop: call ends: ended"}));
  EXPECT_EQ(Line.SentUnopened, "");
}

TEST_F(CallLogTest, CallerNameLosesItsControlBytes) {
  PutBytes("DOOR.SYS", Sample("door_sys_full.txt"));
  PutConfig("DOOR.SYS");
  TheDoor().CommandTail = "DOOR.CFG";
  StartDoor();
  // StartDoor has already logged this caller; the file is cleared so that the line from
  // LogCallStart stands alone.
  std::filesystem::remove(At("Klinkum.LOG"));
  // Escape, CR, LF, 0x7F and 0x01 are dropped, while the printable "[2J" and the high byte 0xC4
  // stay. A CR LF let through would break the entry into two lines.
  TheCaller().UserName = "ANN\x1b[2J\r\nX\x7f\x01 \xC4";
  LogCallStart();
  EXPECT_EQ(LogLines(), std::vector<std::string>{" Node 3 Ann[2JX \xC4: call starts"});
}

// The game recases the caller's name when it looks up the month's score;
// both lines name the caller as the top ten does.
TEST_F(CallLogTest, BothLinesNameTheCallerAlike) {
  StartSampleCall();
  std::filesystem::remove(At("Klinkum.LOG"));
  TheCaller().UserName = "bobjones bobjones";
  LogCallStart();
  // The record's spelling changes between the two lines, so they agree only if the log capitalises
  // the name itself.
  TheCaller().UserName = "Bobjones Bobjones";
  EXPECT_TRUE(Ends([] { EndCall("N"); }));
  EXPECT_EQ(LogLines(), (std::vector<std::string>{" Node 3 Bobjones Bobjones: call starts",
                                                  " Node 3 Bobjones Bobjones: call ends: ended"}));
}

// DORINFOx.DEF names nodes 1 to 9 only; the BBS's own number counts.
TEST_F(CallLogTest, TheLogNamesTheNodeOfTheCommandLine) {
  // The sample drop file says node 3, and the option overrides it.
  StartSampleCall("DOOR.CFG /NODE:12");
  EXPECT_EQ(LogLines(), std::vector<std::string>{" Node 12 John Q Public: call starts"});
}

TEST_F(CallLogTest, DropFileAndNodeFromTheCommandLine) {
  PutBytes("DOOR.SYS", Sample("door_sys_full.txt"));
  // The directory is lower case while the rows expect NODE2/DOOR.SYS: the file is found whatever
  // its case, and the path keeps the configuration's spelling.
  std::filesystem::create_directories(At("node2"));
  std::filesystem::create_directories(At("Local/FD"));
  PutBytes("node2/DOOR.SYS", Sample("door_sys_full.txt"));
  PutBytes("Local/FD/door.sys", Sample("door_sys_full.txt"));
  struct Row {
    const char* name;
    std::string line1;
    std::string tail;
    std::map<std::string, std::string> environment;
    std::string path;      // DropFilePath after start-up
    // /DROP: and /NODE: are taken out wherever they stand, the others keeping their order:
    // "/node:2 DOOR.CFG" leaves "DOOR.CFG".
    std::string rest;      // the command tail left for the classic options
  } rows[] = {
      {"node fills the tokens", "NODE%PCBNODE%/DOOR.SYS", "DOOR.CFG /NODE:2", {}, "NODE2/DOOR.SYS",
       "DOOR.CFG"},
      {"before the environment", "NODE%WCNODEID%/DOOR.SYS", "/node:2 DOOR.CFG", {{"WCNODEID", "7"}},
       "NODE2/DOOR.SYS", "DOOR.CFG"},
      {"drop file as given", "NOWHERE.SYS", "DOOR.CFG /DROP:" + At("Local/FD/door.sys"), {},
       At("Local/FD/door.sys"), "DOOR.CFG"},
      {"classic options stay", "DOOR.SYS", "DOOR.CFG /3 /DROP:" + At("DOOR.SYS") + " /X", {},
       At("DOOR.SYS"), "DOOR.CFG /3 /X"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    Fresh();
    System.Environment = row.environment;
    PutConfig(row.line1);
    TheDoor().CommandTail = row.tail;
    StartDoor();
    EXPECT_EQ(TheCaller().DropFilePath, row.path);
    EXPECT_EQ(TheDoor().CommandTail, row.rest);
    EXPECT_FALSE(TheCaller().LocalMode);  // "LOCAL" inside a /DROP: path means nothing
    // The same path also holds "/FD", which must not be taken for an option either.
    EXPECT_FALSE(TheDoor().FossilMode);
    // Shows that the drop file was really read; a right path alone would not prove it.
    EXPECT_EQ(TheCaller().UserName, "JOHN Q PUBLIC");
  }
}

TEST_F(CallLogTest, NodeFromTheCommandLineIsGtUsersNode) {
  PutLines("GTUSER.BBS", {"A JOHN PUBLIC X 2400 ANSI 12-21-94 60 60 11:45"});
  struct Row {
    const char* name;
    std::vector<std::string> more;
    std::string tail;
    int16_t node;
  } rows[] = {
      {"line 6", {"2", "5"}, "DOOR.CFG", 5},
      {"/NODE: over line 6", {"2", "5"}, "DOOR.CFG /NODE:4", 4},
      {"/NODE: without line 6", {}, "DOOR.CFG /NODE:9", 9},
      {"below 1", {}, "DOOR.CFG /NODE:0", 1},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    Fresh();
    PutConfig("GTUSER.BBS", row.more);
    TheDoor().CommandTail = row.tail;
    // The result is dropped on purpose: the node is checked whether start-up returns or ends the
    // program.
    Ends(StartDoor);
    EXPECT_EQ(TheCaller().NodeNumber, row.node);
  }
}

}  // namespace

}  // namespace klinkum
