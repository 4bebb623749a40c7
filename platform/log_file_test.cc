// The log several nodes append to: whole lines, in order, within its bound.
#include "platform/log_file.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/log_file_testing.h"

namespace klinkum {

namespace {

TEST_F(LogFileTest, AppendsAndKeepsOneOlderGenerationPastItsBound) {
  const LogAppendOptions bound = {.keepBytes = 1000};
  std::vector<std::string> written;
  for (int i = 0; i < 40; ++i) {
    ASSERT_TRUE(AppendLogLine("Door.LOG", LineOf(0, i), bound));
    written.push_back(LineOf(0, i));
    SCOPED_TRACE(i);
    // The current file never holds more than the bound and the line that passed it.
    EXPECT_LE(Size("Door.LOG"), 1000u + written[i].size());
  }
  // The newest lines, oldest first, across the old generation and the current file.
  const std::string kept = Contents("Door.LOG.1") + Contents("Door.LOG");
  std::string newest;
  for (const std::string& line : written) newest += line;
  ASSERT_GT(kept.size(), 1000u);
  EXPECT_EQ(newest.substr(newest.size() - kept.size()), kept);
  EXPECT_LE(kept.size(), 2 * (1000u + written[0].size()));
  EXPECT_FALSE(std::filesystem::exists(WorkDir.Path() / "Door.LOG.1.1"));
}

TEST_F(LogFileTest, ItsNameIsFoundIgnoringCase) {
  std::ofstream(WorkDir.Path() / "door.log") << "old\r\n";
  ASSERT_TRUE(AppendLogLine("DOOR.LOG", "new\r\n"));
  EXPECT_EQ(Contents("door.log"), "old\r\nnew\r\n");
}

TEST_F(LogFileTest, AnUnwritableLogIsReportedNotRaised) {
  EXPECT_FALSE(AppendLogLine("no-such-dir/Door.LOG", "x\r\n"));
}

}  // namespace

}  // namespace klinkum
