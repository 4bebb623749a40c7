#include "door/entry_check.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace klinkum {

namespace {

// The report on an 80-column screen: long problems go on under their text,
// cut at blanks, so that a mend never starts half a word on.
TEST(CheckReport, LinesAreCutAtBlanksAndGoOnUnderTheirText) {
  CheckReport report;
  report.Fact("Short fact");
  report.Problem("the door directory /srv/bbs/doors/klinkum is private (mode 0700)",
                 "chmod o+rx /srv/bbs/doors/klinkum");
  report.Fact(std::string(30, 'x'));  // a word longer than the width is cut
  const std::vector<std::string> lines = report.Lines(26);
  const std::vector<std::string> expected = {
      "Short fact", std::string(26, 'x'), "   xxxx", "1 problem:", "1. the door directory",
      "   /srv/bbs/doors/klinkum", "   is private (mode 0700).", "   Mend: chmod o+rx",
      "   /srv/bbs/doors/klinkum."};
  EXPECT_EQ(lines, expected);
  for (const std::string& line : lines) EXPECT_LE(line.size(), 26u) << line;
  EXPECT_FALSE(report.Good());
  EXPECT_EQ(report.Lines(200).size(), 5u);
}

TEST(CheckReport, AGoodReportSaysACallWouldPlay) {
  CheckReport report;
  report.Fact("Minutes: 60 left");
  EXPECT_TRUE(report.Good());
  EXPECT_EQ(report.Text("\r\n"), "Minutes: 60 left\r\nNo problems: a call would start and play.\r\n");
}

}  // namespace

}  // namespace klinkum
