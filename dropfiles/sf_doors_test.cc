/*
 * Checks reading and writing of SFDOORS.DAT through the live caller record. A test puts a sample,
 * mostly with some lines changed, into its own directory, points DropFilePath at it and calls
 * ReadSfDoors. It then compares the record's fields, the lines WriteSfDoors leaves behind, or the
 * failure raised. The read comes before the write because the writer hands back lines the reader
 * kept in the record.
 */
#include "dropfiles/caller_global.h"
#include "dropfiles/readers.h"
#include "dropfiles/text_drop_file_testing.h"
#include "dropfiles/writers.h"

namespace klinkum {

namespace {

class SfDoorsTest : public TextDropFileTest {
 protected:
  void PutSfDoors(const std::map<size_t, std::string>& changes, size_t keep = 0) {
    PutSample("SFDOORS.DAT", "sf_doors_full.txt", changes, keep);
  }
};

TEST_F(SfDoorsTest, ReadConvertsLines) {
  const std::vector<ReaderCase> cases = {
      {"rate as read", {}, [] { return TheCaller().BaudRate; }, "2400"},
      {"rate 0 is local", {{5, "0"}}, [] { return TheCaller().BaudRate; }, "LOCAL"},
      {"empty rate is local", {{5, ""}}, [] { return TheCaller().BaudRate; }, "LOCAL"},
      {"port without range test", {{6, "0"}}, [] { return std::to_string(TheCaller().ComPort); }, "0"},
      {"ansi true in any case", {{10, "true"}},
       [] { return FlagText(TheCaller().AnsiOn) + FlagText(TheCaller().ColorOn); }, "-1-1"},
      {"ansi false", {{10, "FALSE"}}, [] { return FlagText(TheCaller().AnsiOn) + FlagText(TheCaller().ColorOn); },
       "00"},
      {"logon seconds 9 h 5 min", {{15, "32700"}}, [] { return TheCaller().LogonTime; }, "9:5"},
      {"logon minute from the clock", {{15, "32700"}}, [] { return std::to_string(TheCaller().LogonMinute); }, "720"},
      {"error correction", {{21, "True"}}, [] { return FlagText(TheCaller().ErrorCorrected); }, "-1"},
      {"today as last call", {}, [] { return TheCaller().LastCallDate; }, "01-02-95"},
      {"fixed values", {}, [] { return std::to_string(TheCaller().TimesOn) + FlagText(TheCaller().DisplayOn); }, "1-1"},
      {"unlimited daily limit", {{27, "4294967295"}}, [] { return std::to_string(TheCaller().MaxDailyDownloadK); },
       "2147483647"},
  };
  // PutSfDoors runs after the record is reset, since it stores DropFilePath there.
  RunReaderCases(cases, [&](const std::map<size_t, std::string>& lines) { PutSfDoors(lines); }, ReadSfDoors,
                 DropFileKind::kSfDoors);
}

TEST_F(SfDoorsTest, RoundTripChangesOnlyTheMinutesLeft) {
  PutBytes("SFDOORS.DAT", Sample("sf_doors_full.txt"));
  TheCaller().DropFilePath = At("SFDOORS.DAT");
  ReadSfDoors();
  TheCaller().MinutesLeftNow = 44;
  WriteSfDoors();
  std::vector<std::string> expected = SampleLines("sf_doors_full.txt");
  expected[6] = "44";
  EXPECT_EQ(WrittenLines("SFDOORS.DAT"), expected);
}

TEST_F(SfDoorsTest, WriterFormsOfRateFlagsAndFossilLine) {
  PutSfDoors({{5, "0"}, {21, "false"}, {33, ""}}, 33);
  ReadSfDoors();
  WriteSfDoors();
  std::vector<std::string> written = WrittenLines("SFDOORS.DAT");
  ASSERT_EQ(written.size(), 32u);
  EXPECT_EQ(written[4], "0");
  EXPECT_EQ(written[9], "TRUE");  // as read
  EXPECT_EQ(written[20], "FALSE");
}

TEST_F(SfDoorsTest, OverflowAndWriteFailureCarryTheirLocations) {
  // One more than a 16-bit field holds, so the node number must raise Overflow and not wrap to
  // -32768.
  PutSfDoors({{24, "32768"}});
  RunTimeFailure failure = FailureOf(ReadSfDoors);
  EXPECT_EQ(failure.error, 6);
  EXPECT_EQ(failure.location, 120);

  // The directory does not exist, so the write has to fail. FailureOf returns error 0 when nothing
  // is raised, which would fail the checks below.
  TheCaller().DropFilePath = At("NOWHERE/SFDOORS.DAT");
  failure = FailureOf(WriteSfDoors);
  EXPECT_EQ(failure.error, 76);
  EXPECT_EQ(failure.location, 9922);
}

}  // namespace

}  // namespace klinkum
