#include "dropfiles/caller_global.h"
#include "dropfiles/readers.h"
#include "dropfiles/text_drop_file_testing.h"
#include "dropfiles/writers.h"

namespace klinkum {

namespace {

using DorInfoTest = TextDropFileTest;

TEST_F(DorInfoTest, ReadConvertsLines) {
  struct Row {
    const char* name;
    // The node is the 8th of the path's last 12 characters. "DORINFO7.DEF" has 12, so that is the
    // 7. "DORINFO.DEF" has 11, so the separator before it counts too and the 8th is the letter O,
    // which has no numeric value and gives node 1.
    std::string file;
    std::map<size_t, std::string> lines;
    std::function<std::string()> field;
    std::string expected;
  } rows[] = {
      {"rate before the blank", "DORINFO1.DEF", {}, [] { return TheCaller().BaudRate + "/" + TheCaller().PortSpeed; },
       "2400/2400"},
      {"rate line without a blank", "DORINFO1.DEF", {{5, "2400"}}, [] { return "[" + TheCaller().BaudRate + "]"; },
       "[]"},
      {"COM0 is local", "DORINFO1.DEF", {{4, "COM0"}},
       [] { return std::to_string(TheCaller().ComPort) + TheCaller().BaudRate + std::to_string(int{TheCaller().LocalMode}); },
       "0LOCAL1"},
      {"no port stays local whatever the rate line", "DORINFO1.DEF", {{4, "COM0"}, {5, "0 BAUD,N,8,1"}},
       [] { return TheCaller().BaudRate; }, "LOCAL"},
      {"node from the name", "DORINFO7.DEF", {}, [] { return std::to_string(TheCaller().NodeNumber); }, "7"},
      {"name without a node digit", "DORINFO.DEF", {}, [] { return std::to_string(TheCaller().NodeNumber); }, "1"},
      {"node letter", "DORINFOA.DEF", {}, [] { return std::to_string(TheCaller().NodeNumber); }, "1"},
      {"names joined", "DORINFO1.DEF", {}, [] { return TheCaller().UserName; }, "JOHN PUBLIC"},
      {"one name, line 8 empty", "DORINFO1.DEF", {{8, ""}}, [] { return "[" + TheCaller().UserName + "]"; },
       "[JOHN]"},
      {"colour unless 0", "DORINFO1.DEF", {{10, "2"}}, [] { return FlagText(TheCaller().ColorOn); }, "-1"},
      {"no colour for 0", "DORINFO1.DEF", {{10, "0"}}, [] { return FlagText(TheCaller().ColorOn); }, "0"},
      {"fixed values", "DORINFO1.DEF", {},
       [] { return TheCaller().LastCallDate + " " + std::to_string(TheCaller().TimesOn) + " " + TheCaller().LogonTime; },
       "01-01-80 1 12:00"},
      {"security and minutes", "DORINFO1.DEF", {},
       [] { return std::to_string(TheCaller().SecurityLevel) + "," + std::to_string(TheCaller().MinutesLeft); }, "110,45"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    ResetCallerRecord();
    PutSample(row.file, "dor_info_full.txt", row.lines);
    ReadDorInfo();
    EXPECT_EQ(TheCaller().DropFileType, DropFileKind::kDorInfo);
    EXPECT_EQ(row.field(), row.expected);
  }
}

// As one BBS writes it: the full name on line 7, line 8 empty, so the
// caller scores under the same name as through its other drop files.
TEST_F(DorInfoTest, FullNameOnLineSevenAlone) {
  PutBytes("DORINFO1.DEF", Sample("wwiv_dorinfo1.def"));
  TheCaller().DropFilePath = At("DORINFO1.DEF");
  ReadDorInfo();
  EXPECT_EQ(TheCaller().UserName, "ANN SMITH");
  EXPECT_EQ(TheCaller().ComPort, 1);
  EXPECT_FALSE(TheCaller().LocalMode);
  TheCaller().MinutesLeftNow = TheCaller().MinutesLeft;
  WriteDorInfo();
  EXPECT_EQ(WrittenLines("DORINFO1.DEF").at(7), "");
}

TEST_F(DorInfoTest, RoundTripChangesOnlyTheMinutesLeft) {
  PutBytes("DORINFO1.DEF", Sample("dor_info_full.txt"));
  TheCaller().DropFilePath = At("DORINFO1.DEF");
  ReadDorInfo();
  TheCaller().MinutesLeftNow = 9;
  WriteDorInfo();
  std::vector<std::string> expected = SampleLines("dor_info_full.txt");
  expected[11] = " 9";
  EXPECT_EQ(WrittenLines("DORINFO1.DEF"), expected);
}

TEST_F(DorInfoTest, WriterFormsOfThePortNumbersAndFossilLine) {
  struct Row {
    const char* name;
    std::map<size_t, std::string> lines;
    size_t keep;
    int16_t minutesLeftNow;
    // Pairs of a line number counted from 1 and the text expected there; lines not named are not
    // compared.
    std::vector<std::pair<size_t, std::string>> written;
    size_t count;
  } rows[] = {
      {"local call writes COM0", {{4, "COM9"}, {5, "LOCAL BAUD"}}, 13, 5, {{4, "COM0"}}, 13},
      {"negative numbers without the blank", {{11, "-1"}}, 13, -2, {{11, "-1"}, {12, "-2"}}, 13},
      {"zero keeps its blank", {}, 13, 0, {{12, " 0"}}, 13},
      {"empty fossil line not written", {{13, ""}}, 13, 0, {}, 12},
      {"fossil line written when lines follow", {{13, ""}}, 0, 0, {{13, ""}, {14, "EXTRA"}}, 14},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    ResetCallerRecord();
    PutSample("DORINFO1.DEF", "dor_info_full.txt", row.lines, row.keep);
    ReadDorInfo();
    // WritePort goes by LocalMode and not by the port. In the first row "LOCAL BAUD" is cut at the
    // blank to the rate LOCAL, so COM9 goes back as COM0.
    TheCaller().LocalMode = TheCaller().BaudRate == "LOCAL";
    TheCaller().MinutesLeftNow = row.minutesLeftNow;
    WriteDorInfo();
    std::vector<std::string> written = WrittenLines("DORINFO1.DEF");
    // An ASSERT, because the loop below indexes `written` and would run past its end if lines were
    // missing.
    ASSERT_EQ(written.size(), row.count);
    for (const auto& [number, text] : row.written) EXPECT_EQ(written[number - 1], text) << "line " << number;
  }
}

TEST_F(DorInfoTest, OverflowAndWriteFailureCarryTheirLocations) {
  // 99999 does not fit the 16-bit minutes, whose largest value is 32767.
  PutSample("DORINFO1.DEF", "dor_info_full.txt", {{12, "99999"}});
  RunTimeFailure failure = FailureOf(ReadDorInfo);
  EXPECT_EQ(failure.error, 6);
  EXPECT_EQ(failure.location, 40);

  TheCaller().DropFilePath = At("NOWHERE/DORINFO1.DEF");
  failure = FailureOf(WriteDorInfo);
  EXPECT_EQ(failure.error, 76);
  EXPECT_EQ(failure.location, 9920);
}

}  // namespace

}  // namespace klinkum
