/*
 * Takes CALLINFO.BBS from files on disk through ReadCallInfo into the global caller record, and in
 * several tests back out through WriteCallInfo. Most cases start from one full sample with single
 * lines replaced, so an expectation depends on the line that was changed. Changes are keyed by
 * line number from 1, while the written lines are indexed from 0.
 */
#include "dropfiles/caller_global.h"
#include "dropfiles/readers.h"
#include "dropfiles/text_drop_file_testing.h"
#include "dropfiles/writers.h"

namespace klinkum {

namespace {

class CallInfoTest : public TextDropFileTest {
 protected:
  void PutCallInfo(const std::map<size_t, std::string>& changes, size_t keep = 0) {
    PutSample("CALLINFO.BBS", "call_info_full.txt", changes, keep);
  }
};

// Puts the rate and the local flag in one string, so that a case checks both: "LOCAL/1" or
// "2400/0".
std::string Local() { return TheCaller().BaudRate + "/" + std::to_string(int{TheCaller().LocalMode}); }

TEST_F(CallInfoTest, ReadConvertsLines) {
  // The port cases put ComPort in front without a separator, so "32400/0" means port 3, rate 2400,
  // not local. The logon case joins text and minute: 9:05 is 9 x 60 + 5 = 545. The unlimited limit
  // does not fit in int32_t and is held at 2147483647.
  const std::vector<ReaderCase> cases = {
      {"rate code 0", {{2, "0"}}, Local, "2400/0"},
      {"rate code 4", {{2, "4"}}, Local, "19200/0"},
      {"rate code 5 is local", {{2, "5"}}, Local, "LOCAL/1"},
      {"rate without a code", {{2, "7"}}, Local, "7/0"},
      {"line 28 local in any case", {{28, "local"}}, Local, "LOCAL/1"},
      {"port outside 1..15", {{29, "COM0"}}, [] { return std::to_string(TheCaller().ComPort) + Local(); },
       "0LOCAL/1"},
      {"port COM3", {{29, "COM3"}}, [] { return std::to_string(TheCaller().ComPort) + Local(); }, "32400/0"},
      {"bare port number", {{29, "2"}}, [] { return std::to_string(TheCaller().ComPort) + Local(); }, "22400/0"},
      {"bare 0 is local", {{29, "0"}}, [] { return std::to_string(TheCaller().ComPort) + Local(); }, "0LOCAL/1"},
      {"colour only for COLOR", {{6, "MONO"}}, [] { return FlagText(TheCaller().ColorOn); }, "0"},
      {"logon time from line 11", {{11, "9:05  12-21-94"}},
       [] { return TheCaller().LogonTime + "=" + std::to_string(TheCaller().LogonMinute); }, "9:05=545"},
      {"last call date from line 18", {{18, "12/20/1994 18:30"}}, [] { return TheCaller().LastCallDate; },
       "12-20-19"},
      {"MNP anywhere in line 33", {{33, "V42/MNP4"}}, [] { return FlagText(TheCaller().ErrorCorrected); }, "-1"},
      {"no MNP", {{33, "V42BIS"}}, [] { return FlagText(TheCaller().ErrorCorrected); }, "0"},
      {"node below 1 raised", {{35, "0"}}, [] { return std::to_string(TheCaller().NodeNumber); }, "1"},
      {"display on", {}, [] { return FlagText(TheCaller().DisplayOn); }, "-1"},
      {"unlimited daily limit", {{14, "4294967295"}}, [] { return std::to_string(TheCaller().MaxDailyDownloadK); },
       "2147483647"},
  };
  RunReaderCases(cases, [&](const std::map<size_t, std::string>& lines) { PutCallInfo(lines); }, ReadCallInfo,
                 DropFileKind::kCallInfo);
}

// As one BBS writes it: mixed line ends, line 28 REMOTE, line 29 a bare 1.
TEST_F(CallInfoTest, BarePortNumberIsARemoteCall) {
  PutBytes("CALLINFO.BBS", Sample("wwiv_callinfo.bbs"));
  TheCaller().DropFilePath = At("CALLINFO.BBS");
  ReadCallInfo();
  EXPECT_EQ(TheCaller().ComPort, 1);
  EXPECT_FALSE(TheCaller().LocalMode);
  EXPECT_EQ(TheCaller().BaudRate, "9600");
  EXPECT_EQ(TheCaller().UserName, "Ann Smith");
  EXPECT_EQ(TheCaller().SecurityLevel, 50);
  EXPECT_EQ(TheCaller().MinutesLeft, 48);
  TheCaller().MinutesLeftNow = TheCaller().MinutesLeft;
  WriteCallInfo();
  EXPECT_EQ(WrittenLines("CALLINFO.BBS").at(28), "1");
}

TEST_F(CallInfoTest, ShortFileLeavesLaterLinesEmptyAndWritesAll36) {
  PutCallInfo({}, 30);
  ReadCallInfo();
  EXPECT_EQ(TheCaller().PortSpeed, "");
  EXPECT_EQ(TheCaller().NodeNumber, 1);
  EXPECT_EQ(TheCaller().MnpText, "");
  WriteCallInfo();
  std::vector<std::string> written = WrittenLines("CALLINFO.BBS");
  ASSERT_EQ(written.size(), 36u);
  EXPECT_EQ(written[29], "01-15-60");
  EXPECT_EQ(written[30], "");
  EXPECT_EQ(written[34], "1");
}

TEST_F(CallInfoTest, RoundTripChangesOnlyTheTimeLines) {
  PutBytes("CALLINFO.BBS", Sample("call_info_full.txt"));
  TheCaller().DropFilePath = At("CALLINFO.BBS");
  ReadCallInfo();
  TheCaller().MinutesLeftNow = 31;
  TheCaller().MinutesUsed = 19;
  WriteCallInfo();

  std::vector<std::string> expected = SampleLines("call_info_full.txt");
  expected[4] = "31";
  expected[8] = "19";
  EXPECT_EQ(WrittenLines("CALLINFO.BBS"), expected);
}

TEST_F(CallInfoTest, RateGoesBackAsItsCode) {
  // "2400" comes back as "0" because the writer looks for the rate text, whichever way the file
  // gave it; "7" and "28800" have no entry and pass through.
  struct Row {
    const char* line2;
    std::string written;
  } rows[] = {{"0", "0"}, {"3", "3"}, {"5", "5"}, {"7", "7"}, {"2400", "0"}, {"28800", "28800"}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.line2);
    ResetCallerRecord();
    PutCallInfo({{2, row.line2}});
    ReadCallInfo();
    WriteCallInfo();
    EXPECT_EQ(WrittenLines("CALLINFO.BBS")[1], row.written);
  }
}

TEST_F(CallInfoTest, OverflowAndWriteFailureCarryTheirLocations) {
  PutCallInfo({{22, "70000"}});
  RunTimeFailure failure = FailureOf(ReadCallInfo);
  EXPECT_EQ(failure.error, 6);
  EXPECT_EQ(failure.location, 20);

  // The directory does not exist, so the write fails, and with the writer's location instead of
  // the reader's 20.
  TheCaller().DropFilePath = At("NOWHERE/CALLINFO.BBS");
  failure = FailureOf(WriteCallInfo);
  EXPECT_EQ(failure.error, 76);
  EXPECT_EQ(failure.location, 9917);
}

}  // namespace

}  // namespace klinkum
