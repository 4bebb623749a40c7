/*
 * Checks the TRIBBS.SYS rules that differ from other formats: which lines keep their blanks, how a
 * "0" rate is understood, and what goes back to the BBS. Each test puts a sample, often with some
 * lines changed, then reads it into the global caller record and looks at the record or at the
 * file written from it.
 */
#include "dropfiles/caller_global.h"
#include "dropfiles/readers.h"
#include "dropfiles/text_drop_file_testing.h"
#include "dropfiles/writers.h"

namespace klinkum {

namespace {

class TriBbsTest : public TextDropFileTest {
 protected:
  // Changes are keyed by line number from 1. A keep of 0 leaves the sample at full length.
  void PutTriBbs(const std::map<size_t, std::string>& changes, size_t keep = 0) {
    PutSample("TRIBBS.SYS", "tri_bbs_full.txt", changes, keep);
  }
};

TEST_F(TriBbsTest, ReadConvertsLines) {
  // A case holds a label, the changed lines, a getter and the expected text. Brackets make an
  // empty name visible, and "-10" is a true flag, -1, followed by a false one, 0.
  const std::vector<ReaderCase> cases = {
      {"first name before the blank", {}, [] { return TheCaller().FirstName; }, "John"},
      {"no first name without a blank", {{2, "Cher"}}, [] { return "[" + TheCaller().FirstName + "]"; }, "[]"},
      {"lines not trimmed", {{2, " John Public "}, {9, " Town "}}, [] { return TheCaller().UserName + "|" + TheCaller().City; },
       " John Public | Town "},
      {"trimmed where the format says", {{5, " Y "}, {18, "  Sam  "}}, [] { return TheCaller().ExpertMode + TheCaller().SysopName; },
       "YSam"},
      {"ansi without colour", {{6, " Y"}}, [] { return FlagText(TheCaller().AnsiOn) + FlagText(TheCaller().ColorOn); },
       "-10"},
      {"rates 0 are local", {{13, "0"}, {14, "0"}}, [] { return TheCaller().BaudRate + "/" + TheCaller().PortSpeed; },
       "LOCAL/LOCAL"},
      {"port speed 0 takes the rate", {{14, "0"}}, [] { return TheCaller().PortSpeed; }, "38400"},
      {"numbers skip blanks", {{11, "  4"}}, [] { return std::to_string(TheCaller().NodeNumber); }, "4"},
      {"fixed values", {}, [] { return TheCaller().LastCallDate + std::to_string(TheCaller().TimesOn); }, "01-01-801"},
  };
  RunReaderCases(cases, [&](const std::map<size_t, std::string>& lines) { PutTriBbs(lines); }, ReadTriBbs,
                 DropFileKind::kTriBbs);
}

TEST_F(TriBbsTest, RoundTripOfNineteenLinesChangesOnlyTheMinutesLeft) {
  PutBytes("TRIBBS.SYS", Sample("tri_bbs_full.txt"));
  TheCaller().DropFilePath = At("TRIBBS.SYS");
  ReadTriBbs();
  TheCaller().MinutesLeftNow = 40;
  WriteTriBbs();
  std::vector<std::string> expected = SampleLines("tri_bbs_full.txt");
  // The format knows 18 lines; the nineteenth must still come back unchanged.
  ASSERT_EQ(expected.size(), 19u);
  expected[6] = "40";
  EXPECT_EQ(WrittenLines("TRIBBS.SYS"), expected);
}

TEST_F(TriBbsTest, LocalRatesGoBackAsZero) {
  PutTriBbs({{13, "0"}, {14, "0"}});
  ReadTriBbs();
  WriteTriBbs();
  std::vector<std::string> written = WrittenLines("TRIBBS.SYS");
  EXPECT_EQ(written[12], "0");
  EXPECT_EQ(written[13], "0");
}

TEST_F(TriBbsTest, OverflowAndWriteFailureCarryTheirLocations) {
  // 40000 minutes do not fit in 16 bits, whose top is 32767.
  PutTriBbs({{7, "40000"}});
  RunTimeFailure failure = FailureOf(ReadTriBbs);
  EXPECT_EQ(failure.error, 6);
  EXPECT_EQ(failure.location, 73);

  TheCaller().DropFilePath = At("NOWHERE/TRIBBS.SYS");
  failure = FailureOf(WriteTriBbs);
  EXPECT_EQ(failure.error, 76);
  EXPECT_EQ(failure.location, 9950);
}

}  // namespace

}  // namespace klinkum
