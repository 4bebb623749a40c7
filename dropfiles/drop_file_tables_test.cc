// The format tables: each is sound, a wrong row is found, every field a
// writer writes reads back as it was, and files real BBS software wrote go
// back byte for byte.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "dropfiles/caller_global.h"
#include "dropfiles/formats.h"
#include "dropfiles/line_formats.h"
#include "dropfiles/pcboard_layouts.h"
#include "dropfiles/pcboard_samples.h"
#include "dropfiles/pcboard_test_dir.h"
#include "dropfiles/readers.h"
#include "dropfiles/text_drop_file_testing.h"
#include "dropfiles/text_fields.h"
#include "dropfiles/writers.h"

namespace klinkum {

namespace {

// The byte layouts that EveryTableIsSound checks. Line formats are found through
// DropFileFormats(), but these are listed by hand, so a new layout goes unchecked there until it
// is added.
const ByteLayout* const kLayouts[] = {&kPcboardSysLayout, &kUsersRecordLayout, &kUsersSysLayout,
                                      &kUsersSysAliasLayout};

// A file of testdata/ as bytes.
std::string TestData(const std::string& name) {
  // The path starts from this source file, so the test does not depend on the directory it is run
  // in. Binary mode keeps CR LF as it is, which the byte comparisons need.
  std::ifstream in(std::filesystem::path(__FILE__).parent_path() / "testdata" / name, std::ios::binary);
  // A missing file is reported but does not stop the test, which goes on with an empty text.
  EXPECT_TRUE(in.good()) << name;
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// Looks for a part of a message, so a test can name the line and the cause without the full
// wording.
bool Mentions(const std::vector<std::string>& problems, const std::string& part) {
  return std::any_of(problems.begin(), problems.end(),
                     [&](const std::string& problem) { return problem.find(part) != std::string::npos; });
}

// A sound table gives an empty text. Comparing with "" therefore prints the whole list of problems
// when there are some.
std::string Joined(const std::vector<std::string>& problems) {
  std::string text;
  for (const std::string& problem : problems) text += problem + "\n";
  return text;
}

TEST(DropFileTables, EveryTableIsSound) {
  size_t lineFormats = 0;
  for (const DropFileFormat& format : DropFileFormats()) {
    // Formats that are not read by a line table, such as PCBOARD.SYS with its byte layout, have
    // nothing to check here.
    if (format.lines == nullptr) continue;
    SCOPED_TRACE(format.name);
    lineFormats++;
    EXPECT_EQ(format.lines->type, format.type);
    // A write location and a write function go together: a format has both or neither.
    EXPECT_EQ(format.lines->writeLocation != 0, format.write != nullptr);
    EXPECT_EQ(Joined(CheckLineFormat(*format.lines)), "");
  }
  // Catches a table that drops out of DropFileFormats() and would otherwise skip the loop
  // unnoticed. A new line format has to raise this number.
  EXPECT_EQ(lineFormats, 7u);
  for (const ByteLayout* layout : kLayouts) {
    SCOPED_TRACE(layout->name);
    EXPECT_EQ(Joined(CheckByteLayout(*layout)), "");
  }
}

// A copy of a table with one row changed.
struct BrokenLines {
  std::vector<LineField> rows;
  LineFormat format;
  // `format.fields` is a view, so it is pointed at this object's own rows; changes made through
  // Row() then show up in `format`, and the real table stays as it is. A copy of this object would
  // still look at the first one's rows, and adding rows could leave the view dangling.
  explicit BrokenLines(const LineFormat& from) : rows(from.fields.begin(), from.fields.end()), format(from) {
    format.fields = rows;
  }
  // Gives the first row for the line, which must exist, since the result of the search is
  // dereferenced unchecked. Once a row's `line` is changed, it is found under the new number only.
  LineField& Row(size_t line) {
    return *std::find_if(rows.begin(), rows.end(), [&](const LineField& row) { return row.line == line; });
  }
};

TEST(DropFileTables, AWrongLineRowIsFound) {
  struct Case {
    const char* name;
    std::function<void(BrokenLines&)> breakIt;
    std::vector<std::string> found;
  } cases[] = {
      {"two rows write one line", [](BrokenLines& t) { t.Row(10).line = 11; },
       {"DOOR.SYS line 10: 0 rows write it", "DOOR.SYS line 11: 2 rows write it"}},
      {"a line past the last", [](BrokenLines& t) { t.Row(52).line = 53; },
       {"DOOR.SYS line 53: outside 1..52", "DOOR.SYS line 52: 0 rows"}},
      {"no line 0", [](BrokenLines& t) { t.Row(1).line = 0; }, {"DOOR.SYS line 0: outside"}},
      {"a number codec on a text field", [](BrokenLines& t) { t.Row(10).codec = kNumber; },
       {"DOOR.SYS line 10: a field of the wrong kind"}},
      {"a flag codec on a number", [](BrokenLines& t) { t.Row(3).codec = kYesNo; },
       {"DOOR.SYS line 3: a field of the wrong kind"}},
      {"written from a flag", [](BrokenLines& t) { t.Row(19).writtenFrom = &CallerRecord::LocalMode; },
       {"DOOR.SYS line 19: written from a field of the wrong kind"}},
      {"a carried line that names a field", [](BrokenLines& t) { t.Row(50).codec = kCarried; },
       {"DOOR.SYS line 50: a field of the wrong kind"}},
      {"a line nobody writes", [](BrokenLines& t) { t.Row(27).codec.write = nullptr; },
       {"DOOR.SYS line 27: 0 rows write it"}},
      {"more lines needed than there are", [](BrokenLines& t) { t.format.fewest = 53; },
       {"DOOR.SYS: needs more lines than it has"}},
  };
  for (const Case& row : cases) {
    SCOPED_TRACE(row.name);
    // A fresh copy for each case, so that one case's damage does not show up in the next.
    BrokenLines table(kDoorSysFormat);
    row.breakIt(table);
    const std::vector<std::string> problems = CheckLineFormat(table.format);
    for (const std::string& part : row.found) EXPECT_TRUE(Mentions(problems, part)) << part << "\n" << Joined(problems);
  }
  // A format never handed back may leave lines unwritten, never write one twice.
  BrokenLines door32(kDoor32SysFormat);
  EXPECT_EQ(Joined(CheckLineFormat(door32.format)), "");
  door32.Row(3).line = 4;
  EXPECT_TRUE(Mentions(CheckLineFormat(door32.format), "DOOR32.SYS line 4: 2 rows write it"));
}

struct BrokenBytes {
  std::vector<ByteField> rows;
  ByteLayout layout;
  // Works as BrokenLines does: the view is moved to the copied rows before a test changes them.
  explicit BrokenBytes(const ByteLayout& from) : rows(from.fields.begin(), from.fields.end()), layout(from) {
    layout.fields = rows;
  }
  // Finds a row by its present offset, so a lookup after a change has to use the new one, as the
  // "past the record" case does.
  ByteField& Row(size_t offset) {
    return *std::find_if(rows.begin(), rows.end(), [&](const ByteField& row) { return row.offset == offset; });
  }
};

TEST(DropFileTables, AWrongByteRowIsFound) {
  // Offsets count from 0, so a 128-byte record ends at byte 127 and a field of 2 bytes at 127
  // would need byte 128. In the overlap case the field moved from 109 to 110 also covers byte 111,
  // where the next field begins.
  struct Case {
    const char* name;
    std::function<void(BrokenBytes&)> breakIt;
    const char* found;
  } cases[] = {
      {"overlapping fields", [](BrokenBytes& t) { t.Row(109).offset = 110; }, "PCBOARD.SYS byte 111: byte 111 is also byte 110's"},
      {"past the record", [](BrokenBytes& t) { t.Row(125).offset = 127; t.Row(127).size = 2; },
       "PCBOARD.SYS byte 127: outside the 128-byte record"},
      {"a flag one byte wide", [](BrokenBytes& t) { t.Row(0).size = 1; },
       "PCBOARD.SYS byte 0: 1 bytes where the codec takes 2"},
      {"a number codec on text", [](BrokenBytes& t) { t.Row(84).field = &CallerRecord::NodeNumber; },
       "PCBOARD.SYS byte 84: a field of the wrong kind"},
      {"a row no call uses", [](BrokenBytes& t) { t.Row(65).use = 0; }, "PCBOARD.SYS byte 65: no call uses it"},
      {"a read-only field written", [](BrokenBytes& t) { t.Row(18).use = kInBoth; },
       "PCBOARD.SYS byte 18: written with a codec that only reads"},
      {"written from a flag", [](BrokenBytes& t) { t.Row(109).writtenFrom = &CallerRecord::LocalMode; },
       "PCBOARD.SYS byte 109: written from a field of the wrong kind"},
  };
  for (const Case& row : cases) {
    SCOPED_TRACE(row.name);
    BrokenBytes table(kPcboardSysLayout);
    row.breakIt(table);
    const std::vector<std::string> problems = CheckByteLayout(table.layout);
    EXPECT_TRUE(Mentions(problems, row.found)) << Joined(problems);
  }
  BrokenBytes users(kUsersSysLayout);
  // A codec may work in one direction only, and `use` must agree with it. This row's codec can
  // write but not read, the reverse of byte 18 above.
  users.Row(222).use = kReadInUsersCall;
  EXPECT_TRUE(Mentions(CheckByteLayout(users.layout), "USERS.SYS byte 222: read with a codec that only writes"));
}

// Compares the functions, not the `kind`. A codec that borrows kText.write but has its own `read`,
// like the graphics line of DOOR.SYS, is therefore not plain.
bool Is(const LineCodec& codec, const LineCodec& plain) {
  return codec.read == plain.read && codec.write == plain.write;
}

using FixtureRoundTrip = TextDropFileTest;

// Every field a writer writes with a plain codec gets a value of its own;
// written and read again, each comes back as it was.
TEST_F(FixtureRoundTrip, EveryFieldWrittenReadsBack) {
  // DOOR32.SYS is absent because it is never handed back.
  const std::vector<std::pair<const LineFormat*, const char*>> samples = {
      {&kDoorSysFormat, "door_sys_full.txt"}, {&kCallInfoFormat, "call_info_full.txt"},
      {&kDorInfoFormat, "dor_info_full.txt"}, {&kSfDoorsFormat, "sf_doors_full.txt"},
      {&kUserInfoFormat, "user_info_full.txt"}, {&kTriBbsFormat, "tri_bbs_full.txt"},
  };
  for (const auto& [format, sample] : samples) {
    SCOPED_TRACE(format->name);
    ResetDropFiles();
    CallerRecord before;
    // The encoder also works from the lines as read, so they are set by hand here, where no file
    // is read.
    before.DropFileLines = SampleLines(sample);
    std::vector<std::string> lines(format->count);
    // Lines the sample lacks stay empty, and surplus ones are dropped, so the decoder gets exactly
    // `count` lines.
    for (size_t i = 0; i < lines.size() && i < before.DropFileLines.size(); i++)
      lines[i] = format->trim ? TrimBlanks(before.DropFileLines[i]) : before.DropFileLines[i];
    DecodeLines(*format, lines, before);

    size_t changed = 0;
    for (const LineField& row : format->fields) {
      const Slot field = row.writtenFrom.kind != Slot::Kind::kNone ? row.writtenFrom : row.field;
      const int32_t value = 100 + row.line;
      if (Is(row.codec, kText) || Is(row.codec, kTrimmedText) || Is(row.codec, kTrimmedIn)) {
        before.*field.text = "V" + std::to_string(row.line);
      } else if (Is(row.codec, kNumber) || Is(row.codec, kCounter)) {
        SetNumber(before, field, value);
      } else if (Is(row.codec, kYesNo)) {
        // A flag has only two values, so it is turned over; a writer that just repeated the
        // sample's line would then be caught.
        before.*field.flag = !(before.*field.flag);
      } else {
        // A codec with a conversion of its own may not bring back an invented text, so such a
        // field keeps the sample's value. Rows that are only read end up here too.
        continue;
      }
      changed++;
    }
    // Guards against a test that changes next to nothing: for the 52 lines of DOOR.SYS, more than
    // 17 rows must have been given a value.
    EXPECT_GT(changed, format->count / 3);

    CallerRecord after;
    // DORINFOx.DEF takes the node from the path and not from a line, so both records need the same
    // one.
    after.DropFilePath = before.DropFilePath;
    const std::vector<std::string> written = EncodeLines(*format, before);
    std::vector<std::string> again(format->count);
    for (size_t i = 0; i < written.size(); i++) again[i] = format->trim ? TrimBlanks(written[i]) : written[i];
    DecodeLines(*format, again, after);
    for (const LineField& row : format->fields) {
      if (row.codec.write == nullptr || row.field.kind == Slot::Kind::kNone) continue;
      SCOPED_TRACE("line " + std::to_string(row.line));
      const Slot from = row.writtenFrom.kind != Slot::Kind::kNone ? row.writtenFrom : row.field;
      // The kind of `row.field` serves for `from` as well, since the table check refuses a row
      // written from a field of another kind.
      switch (row.field.kind) {
        // Blanks at the ends may be lost on the way, so they are taken off the expected text.
        case Slot::Kind::kText: EXPECT_EQ(after.*row.field.text, TrimBlanks(before.*from.text)); break;
        case Slot::Kind::kInt16:
        case Slot::Kind::kInt32: EXPECT_EQ(NumberIn(after, row.field), NumberIn(before, from)); break;
        case Slot::Kind::kFlag: EXPECT_EQ(after.*row.field.flag, before.*from.flag); break;
        case Slot::Kind::kNone: break;
      }
    }
  }
}

// Files as BBS software wrote them go back as they came, line ends CR LF,
// except the lines a format puts in its own form; the second hand-back
// changes nothing more.
TEST_F(FixtureRoundTrip, TextFilesGoBackAsTheBbsWroteThem) {
  struct Row {
    const char* sample;
    const char* file;
    void (*read)();
    void (*write)();
    std::map<size_t, std::string> ownForm;  // lines (1-based) the format writes its way
    size_t lines = 0;                       // lines written when the file had fewer
  } rows[] = {
      {"door_sys_full.txt", "DOOR.SYS", ReadDoorSys, WriteDoorSys, {}},
      {"wwiv_door.sys", "DOOR.SYS", ReadDoorSys, WriteDoorSys, {{17, "12-25-26"}}},
      {"call_info_full.txt", "CALLINFO.BBS", ReadCallInfo, WriteCallInfo, {}},
      {"wwiv_callinfo.bbs", "CALLINFO.BBS", ReadCallInfo, WriteCallInfo, {{3, ""}, {35, "1"}}, 36},
      {"dor_info_full.txt", "DORINFO1.DEF", ReadDorInfo, WriteDorInfo, {}},
      {"wwiv_dorinfo1.def", "DORINFO1.DEF", ReadDorInfo, WriteDorInfo, {{11, " 50"}, {12, " 48"}}},
      {"sf_doors_full.txt", "SFDOORS.DAT", ReadSfDoors, WriteSfDoors, {}},
      {"user_info_full.txt", "USERINFO.DAT", ReadUserInfo, WriteUserInfo, {}},
      {"tri_bbs_full.txt", "TRIBBS.SYS", ReadTriBbs, WriteTriBbs, {}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.sample);
    std::vector<std::string> expected;
    const std::string bytes = Sample(row.sample);
    for (size_t start = 0; start < bytes.size();) {
      size_t end = bytes.find('\n', start);
      std::string line = bytes.substr(start, end - start);
      // Takes off the CR where there is one, so samples with either kind of line end give the same
      // expected lines.
      if (!line.empty() && line.back() == '\r') line.pop_back();
      expected.push_back(line);
      start = end + 1;
    }
    if (expected.size() < row.lines) expected.resize(row.lines);
    for (const auto& [number, text] : row.ownForm) expected.at(number - 1) = text;

    std::string first;
    // The first pass reads the sample, the second the file that the first one wrote. Both must
    // give `expected`, and the second must also match the first byte for byte.
    for (int pass = 1; pass <= 2; pass++) {
      SCOPED_TRACE("hand-back " + std::to_string(pass));
      // Clears what the pass before left, so the second result can come only from the file just
      // put down.
      ResetDropFiles();
      PutBytes(row.file, pass == 1 ? bytes : first);
      TheCaller().DropFilePath = At(row.file);
      row.read();
      // As start-up and the time keeping leave the record.
      TheCaller().LocalMode = TheCaller().BaudRate == "LOCAL";
      TheCaller().MinutesLeftNow = TheCaller().MinutesLeft;
      row.write();
      EXPECT_EQ(WrittenLines(row.file), expected);
      if (pass == 2) {
        EXPECT_EQ(Contents(row.file), first);
      }
      first = Contents(row.file);
    }
  }
}

TEST_F(FixtureRoundTrip, Door32SysOfABbsIsReadByItsTable) {
  PutBytes("DOOR32.SYS", Sample("wwiv_door32.sys"));
  TheCaller().DropFilePath = At("DOOR32.SYS");
  // Reads through the table itself and gets the outcome back, so a refusal shows up in `read` and
  // is not thrown.
  const DropFileRead read = ReadLineFormat(kDoor32SysFormat);
  ASSERT_TRUE(read.Read()) << read.error;
  EXPECT_EQ(TheCaller().DropFileType, DropFileKind::kDoor32Sys);
  EXPECT_EQ(TheCaller().CommType, 0);
  EXPECT_EQ(TheCaller().BaudRate, "LOCAL");
  // The speed stays as the file gave it, although the rate became "LOCAL" for this call at the
  // keyboard.
  EXPECT_EQ(TheCaller().PortSpeed, "38400");
  EXPECT_EQ(TheCaller().BoardName, "WWIV 5.9.0");
  EXPECT_EQ(TheCaller().UserRecord, 2);
  EXPECT_EQ(TheCaller().UserName, "ANN SMITH");
  EXPECT_EQ(TheCaller().AliasName, "ANN SMITH");
  EXPECT_EQ(TheCaller().FirstName, "ANN");
  EXPECT_EQ(TheCaller().SecurityLevel, 50);
  EXPECT_EQ(TheCaller().MinutesLeft, 2880);
  EXPECT_TRUE(TheCaller().AnsiOn);
  EXPECT_EQ(TheCaller().NodeNumber, 1);
}

using PcboardRoundTrip = PcboardFiles;

TEST_F(PcboardRoundTrip, PcboardSysOfABbsGoesBackByteForByte) {
  const std::string sys = TestData("wwiv_pcboard.sys");
  PutFile("PCBOARD.SYS", sys);
  PutFile("PCBOARD.DAT", SamplePcbDat("USERS"));
  PutFile("USERS", SampleUsersFile());
  TheCaller().DropFilePath = "PCBOARD.SYS";
  ReadPcboardSys();
  // The minutes are written from MinutesLeftNow, so without this copy the file could not come back
  // unchanged.
  TheCaller().MinutesLeftNow = TheCaller().MinutesLeft;
  WritePcboardSys();
  EXPECT_EQ(FileBytes("PCBOARD.SYS"), sys);
  // Handing back PCBOARD.SYS must leave the users file beside it as it was.
  EXPECT_EQ(FileBytes("USERS"), SampleUsersFile());
}

using PureReaders = PcboardFiles;

// Each format's reader fills the record it hands back, from the seed it was
// given, and leaves the live record as it was.
TEST_F(PureReaders, EachReaderFillsItsOwnRecordAndLeavesTheLiveOne) {
  struct Row {
    const char* path;
    std::function<void()> put;
    const char* name;  // the caller the fixture names
  };
  // Returns a function and writes nothing yet: the file must be put down only after the loop has
  // reset the drop files. The captured pointers are to string literals, so they stay valid.
  const auto put = [](const char* file, const char* sample) {
    return [=] { PutFile(file, TestData(sample)); };
  };
  const Row rows[] = {
      {"PCBOARD.SYS", [this] { PutPcboardCall(); }, "JOHN SMITH"},
      {"USERS.SYS", [this] { PutUsersSysCall(SampleUsersSys(1500, 285)); }, "JOHN SMITH"},
      {"DOOR.SYS", put("DOOR.SYS", "wwiv_door.sys"), "Ann Smith"},
      {"CALLINFO.BBS", put("CALLINFO.BBS", "wwiv_callinfo.bbs"), "Ann Smith"},
      {"DORINFO1.DEF", put("DORINFO1.DEF", "wwiv_dorinfo1.def"), "ANN SMITH"},
      {"SFDOORS.DAT", put("SFDOORS.DAT", "sf_doors_full.txt"), "JOHN PUBLIC"},
      {"USERINFO.DAT",
       [] {
         PutFile("DOOR.SYS", TestData("door_sys_full.txt"));
         PutFile("USERINFO.DAT", TestData("user_info_full.txt"));
       },
       "JOHN PUBLIC"},
      {"GTUSER.BBS", [] { PutFile("GTUSER.BBS", "A John Public X 2400 ANSI 12-21-94 60 45 11:45\r\n"); },
       "John Public"},
      {"TRIBBS.SYS", put("TRIBBS.SYS", "tri_bbs_full.txt"), "John Public"},
      {"DOOR32.SYS", put("DOOR32.SYS", "wwiv_door32.sys"), "ANN SMITH"},
  };
  // Collects the kinds that were tried, for the check after the loop.
  std::set<DropFileKind> covered;
  for (const Row& row : rows) {
    SCOPED_TRACE(row.path);
    ResetDropFiles();
    row.put();
    // Marks the live record. A reader that worked on it and not on its own copy would overwrite
    // these values or look for a file at the wrong path.
    TheCaller().UserName = "MARKER";
    TheCaller().DropFilePath = "MARKER.PATH";
    const DropFileKind liveType = TheCaller().DropFileType;
    const DropFileFormat* format = FormatForPath(row.path);
    ASSERT_NE(format, nullptr);
    covered.insert(format->type);
    CallerRecord seed;
    seed.DropFilePath = row.path;
    // The reader does not set this field, so finding it in the result shows that the result
    // started as a copy of the seed.
    seed.BbsName = "SEEDED";
    const DropFileRead read = format->read(seed, {});
    ASSERT_TRUE(read.Read()) << read.error << " at " << read.location;
    EXPECT_EQ(read.record.UserName, row.name);
    EXPECT_EQ(read.record.DropFileType, format->type);
    EXPECT_EQ(read.record.DropFilePath, row.path);
    EXPECT_EQ(read.record.BbsName, "SEEDED");
    EXPECT_EQ(TheCaller().UserName, "MARKER");
    EXPECT_EQ(TheCaller().DropFilePath, "MARKER.PATH");
    EXPECT_EQ(TheCaller().DropFileType, liveType);
    // The raw lines and bytes of a file belong to the reader's own record as well, so the live one
    // must still have none.
    EXPECT_TRUE(TheCaller().DropFileLines.empty());
    EXPECT_TRUE(TheCaller().PcboardSysBytes.empty());
  }
  // A format without a row above makes this fail. Kinds are held in a set, so two rows of one kind
  // count once.
  EXPECT_EQ(covered.size(), DropFileFormats().size());
}

// A refused read hands back what it had filled, for start-up to take.
TEST_F(PureReaders, ARefusedReadCarriesWhatItFilled) {
  // Two lines are fewer than the 19 that DOOR.SYS needs, so the read is refused after the lines
  // have been taken in.
  PutFile("DOOR.SYS", "COM2:\r\n38400\r\n");
  TheCaller().UserName = "MARKER";
  CallerRecord seed;
  seed.DropFilePath = "DOOR.SYS";
  const DropFileRead read = FormatForPath("DOOR.SYS")->read(seed, {});
  EXPECT_EQ(read.outcome, DropFileRead::Outcome::kFailed);
  EXPECT_EQ(read.record.DropFileType, DropFileKind::kDoorSys);
  // ReadInto moves its copy into the result whatever the outcome, so the two lines are there
  // although the read failed.
  EXPECT_EQ(read.record.DropFileLines, (std::vector<std::string>{"COM2:", "38400"}));
  EXPECT_EQ(TheCaller().UserName, "MARKER");
  EXPECT_TRUE(TheCaller().DropFileLines.empty());
}

}  // namespace

}  // namespace klinkum
