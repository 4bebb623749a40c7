/*
 * Feeds DOOR32.SYS files to their reader and checks the caller record that results, the errors for
 * files it cannot use, that the file is never written back, and which descriptor is then handed to
 * the platform as the line. A test puts a file in place, sets its path in the caller record and
 * calls ReadDoor32Sys; only after that can TakeDoor32Line act, since it works from the record the
 * reader filled. The last test turns to three other formats and their port lines. The caller
 * record is shared, so the tables empty it before each row.
 */
#include <string>
#include <vector>

#include "dropfiles/caller_global.h"
#include "dropfiles/formats.h"
#include "dropfiles/readers.h"
#include "dropfiles/text_drop_file_testing.h"
#include "platform/errors.h"

namespace klinkum {

namespace {

using Door32SysTest = TextDropFileTest;

// Colour flags as the other formats' files carry them.
std::string Flag(bool on) { return on ? "-1" : "0"; }

// What the reader made of a file, in one line for a table.
std::string Summary() {
  // The two colour flags stand together without a bar between them: "-1-1" is ANSI and colour on,
  // "00" both off. The name shown is the one left after the alias has been applied, and the first
  // name is cut from that.
  const CallerRecord& c = TheCaller();
  return std::to_string(c.CommType) + "|" + std::to_string(c.CommHandle) + "|" + c.BaudRate + "|" +
         std::string(c.LocalMode ? "1" : "0") + "|" + c.BoardName + "|" + std::to_string(c.UserRecord) + "|" +
         c.UserName + "|" + c.FirstName + "|" + std::to_string(c.SecurityLevel) + "|" +
         std::to_string(c.MinutesLeft) + "|" + Flag(c.AnsiOn) + Flag(c.ColorOn) +
         "|" + std::to_string(c.NodeNumber);
}

TEST_F(Door32SysTest, FilesAsBbsProgramsWriteThem) {
  struct Row {
    const char* name;
    std::vector<std::string> lines;
    const char* lineEnd;
    std::string expected;
  } rows[] = {
      {"socket, handle, LF",
       {"2", "7", "38400", "Harbour BBS 3.22a", "12", "John Doe", "Jo", "50", "60", "1", "3"}, "\n",
       "2|7|38400|0|Harbour BBS 3.22a|12|Jo|Jo|50|60|-1-1|3"},
      {"socket, no handle, CR LF",
       {"2", "5", "115200", "Other BBS 0.5.0", "3", "Jane Q Public", "", "20", "45", "1", "2"}, "\r\n",
       "2|5|115200|0|Other BBS 0.5.0|3|Jane Q Public|Jane|20|45|-1-1|2"},
      {"serial handle, ASCII caller",
       {"1", "4", "19200", "Dial BBS", "1", "Al Bo", "Al Bo", "10", "30", "0", "1"}, "\r\n",
       "1|4|19200|0|Dial BBS|1|Al Bo|Al|10|30|00|1"},
      {"local", {"0", "0", "0", "Home BBS", "1", "Sam Sysop", "Sam", "255", "999", "1", "1"}, "\n",
       "0|0|LOCAL|1|Home BBS|1|Sam|Sam|255|999|-1-1|1"},
      {"nine lines: ANSI and node 1",
       {"2", "9", "0", "Short BBS", "4", "Ann Lee", "Ann", "30", "15"}, "\n",
       "2|9|0|0|Short BBS|4|Ann|Ann|30|15|-1-1|1"},
      {"ten lines, emulation 0",
       {"2", "9", "0", "Short BBS", "4", "Ann Lee", "", "30", "15", "0"}, "\r\n",
       "2|9|0|0|Short BBS|4|Ann Lee|Ann|30|15|00|1"},
      {"AVATAR and RIP are colour", {"2", "9", "0", "B", "4", "Ann", "", "30", "15", "3", "4"}, "\n",
       "2|9|0|0|B|4|Ann|Ann|30|15|-1-1|4"},
      {"blanks trimmed, lines after 11 ignored",
       {" 2 ", " 8 ", "38400", " B ", "4", " Ann Lee ", "  ", "30", "15", "1", "6", "extra"}, "\n",
       "2|8|38400|0|B|4|Ann Lee|Ann|30|15|-1-1|6"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // Without this, fields the format does not set would keep what the row before left in them.
    ResetCallerRecord();
    PutBytes("DOOR32.SYS", Joined(row.lines, row.lineEnd));
    TheCaller().DropFilePath = At("DOOR32.SYS");
    ReadDoor32Sys();
    EXPECT_EQ(TheCaller().DropFileType, DropFileKind::kDoor32Sys);
    EXPECT_EQ(Summary(), row.expected);
    // Fields this format lacks.
    EXPECT_EQ(TheCaller().City, "");
    EXPECT_EQ(TheCaller().HomePhone, "");
    EXPECT_EQ(TheCaller().TimesOn, 0);
    EXPECT_TRUE(TheCaller().DisplayOn);
  }
}

// A missing file is error 53 and fewer than nine lines error 62. A type other than exactly 0, 1 or
// 2 is error 52, so that a damaged line is not taken for a local call. 99999 minutes do not fit
// the 16-bit field and give error 6.
TEST_F(Door32SysTest, UnusableFilesAreErrorsAtTheFormatsLocation) {
  const std::vector<std::string> full = {"2", "7", "38400", "B", "1", "Jo", "", "5", "60", "1", "1"};
  struct Row {
    const char* name;
    std::string bytes;  // "missing": no file
    int16_t error;
  } rows[] = {
      {"missing", "missing", 53},
      {"empty", "", 62},
      {"eight lines", Joined({"2", "7", "38400", "B", "1", "Jo", "", "5"}, "\n"), 62},
      {"comm type garbled", Joined({"T", "7", "38400", "B", "1", "Jo", "", "5", "60"}, "\n"), 52},
      {"comm type 3", Joined({"3", "7", "38400", "B", "1", "Jo", "", "5", "60"}, "\n"), 52},
      {"comm type empty", Joined({"", "7", "38400", "B", "1", "Jo", "", "5", "60"}, "\n"), 52},
      {"minutes overflow", Joined({"2", "7", "38400", "B", "1", "Jo", "", "5", "99999"}, "\n"), 6},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    ResetCallerRecord();
    // Keeps the "missing" row true wherever it stands in the table. Removing a file that is not
    // there is no error.
    std::filesystem::remove(At("DOOR32.SYS"));
    if (std::string(row.bytes) != "missing") PutBytes("DOOR32.SYS", row.bytes);
    TheCaller().DropFilePath = At("DOOR32.SYS");
    RunTimeFailure failure = FailureOf(ReadDoor32Sys);
    EXPECT_EQ(failure.error, row.error);
    EXPECT_EQ(failure.location, Location::kReadDoor32Sys);
  }
}

TEST_F(Door32SysTest, NothingIsWrittenBack) {
  const std::string bytes = Joined({"2", "7", "38400", "B", "1", "Jo", "", "5", "60", "1", "1"}, "\n");
  PutBytes("DOOR32.SYS", bytes);
  TheCaller().DropFilePath = At("DOOR32.SYS");
  ReadDoor32Sys();
  // Differs from the 60 minutes in the file, so a write that carried the new time would show in
  // the bytes.
  TheCaller().MinutesLeftNow = 12;
  WriteDropFile();
  EXPECT_EQ(Contents("DOOR32.SYS"), bytes);
  EXPECT_EQ(Clock.WaitedMillis, 0);  // no "Error writing System File!!" pause
}

// Type 2 needs a connected socket, type 1 just an open descriptor. Telnet handling is on only for
// a socket without the raw option. With standard input and output the handle is not looked at, so
// a closed one is no error.
TEST_F(Door32SysTest, TheHandleBecomesTheLineUnlessTheLineIsStandardIo) {
  struct Row {
    const char* name;
    const char* commType;
    std::map<int, bool> descriptors;  // open ones; true: a connected socket
    Door32LineOptions options;
    int16_t error;       // 0: none
    int inherited;       // what the platform was handed, -1: nothing
    bool telnet;
  } rows[] = {
      {"socket", "2", {{7, true}}, {}, 0, 7, true},
      {"raw socket", "2", {{7, true}}, {.raw = true}, 0, 7, false},
      {"socket under /FD: handle ignored", "2", {}, {.standardIo = true}, 0, -1, false},
      {"no such descriptor", "2", {}, {}, 52, -1, false},
      {"a descriptor that is no socket", "2", {{7, false}}, {}, 52, -1, false},
      {"serial device", "1", {{7, false}}, {}, 0, 7, false},
      {"serial device, /RAW changes nothing", "1", {{7, false}}, {.raw = true}, 0, 7, false},
      {"serial handle not open", "1", {}, {}, 52, -1, false},
      {"local: no line", "0", {}, {}, 0, -1, false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    ResetCallerRecord();
    // Clears the descriptor taken over in the row before, so that -1 means nothing was handed over
    // in this one. The open descriptors have to be set after it.
    ResetFakePlatform();
    Line.Descriptors = row.descriptors;
    PutBytes("DOOR32.SYS", Joined({row.commType, "7", "38400", "B", "1", "Jo", "", "5", "60"}, "\n"));
    TheCaller().DropFilePath = At("DOOR32.SYS");
    // The reader takes the handle as a mere number. Whether it is open is first asked by
    // TakeDoor32Line, so the failures expected here come from there.
    ReadDoor32Sys();
    RunTimeFailure failure = FailureOf([&] { TakeDoor32Line(row.options); });
    EXPECT_EQ(failure.error, row.error);
    if (row.error != 0) {
      EXPECT_EQ(failure.location, Location::kReadDoor32Sys);
    }
    EXPECT_EQ(Line.InheritedFd, row.inherited);
    EXPECT_EQ(Line.Telnet, row.telnet);
  }
}

// A port line nobody can read is no local call: the remote caller would
// wait unseen at the first prompt.
TEST_F(Door32SysTest, UnreadablePortLinesOfOtherFormatsAreErrors) {
  // Every port line is tried in all three formats, each at the line where that format keeps its
  // port and with the error location of its own reader.
  struct Row {
    const char* file;
    const char* sample;
    size_t line;
    void (*reader)();
    int16_t location;
  } formats[] = {
      {"DOOR.SYS", "door_sys_full.txt", 1, ReadDoorSys, 30},
      {"DORINFO1.DEF", "dor_info_full.txt", 4, ReadDorInfo, 40},
      {"CALLINFO.BBS", "call_info_full.txt", 29, ReadCallInfo, 20},
  };
  struct PortCase {
    // A std::string rather than a plain pointer, because the first case holds a zero byte that
    // would end a C string after "COM"; the length 6 keeps the "1:" behind it. Its literal is
    // split so that the 1 is not read as part of the hex escape.
    std::string line;
    int16_t error;  // 0: read
    // Stays 0 for a port that can be read but not used: COM16 lies beyond the highest port, 15,
    // and is no error. It is not compared when an error is expected.
    int16_t port;
  } ports[] = {
      {std::string("COM\x00" "1:", 6), 52, 0}, {"garbage", 52, 0}, {"COMX:", 52, 0}, {"COM", 52, 0},
      // Read past its CR it is port 1; handed back without it, no port.
      {"CO\r1M", 52, 0}, {"COM1:\x1b", 52, 0},
      {"COM0:", 0, 0}, {"COM0", 0, 0}, {"0", 0, 0}, {"LOCAL", 0, 0}, {"local", 0, 0}, {"", 0, 0},
      {"COM2:", 0, 2}, {"COM16:", 0, 0},
  };
  for (const Row& format : formats) {
    for (const PortCase& port : ports) {
      SCOPED_TRACE(std::string(format.file) + " port line [" + port.line + "]");
      ResetCallerRecord();
      PutSample(format.file, format.sample, {{format.line, port.line}});
      RunTimeFailure failure = FailureOf(format.reader);
      EXPECT_EQ(failure.error, port.error);
      if (port.error != 0) {
        EXPECT_EQ(failure.location, format.location);
      } else {
        EXPECT_EQ(TheCaller().ComPort, port.port);
      }
    }
  }
}

}  // namespace

}  // namespace klinkum
