// The log several nodes append to: whole lines, in order, within its bound.
#include "platform/log_file.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "platform/fake/work_directory.h"

namespace klinkum {

namespace {

class LogFileTest : public ::testing::Test {
 protected:
  std::string Contents(const std::string& name) const {
    std::ifstream in(WorkDir.Path() / name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }

  uint64_t Size(const std::string& name) const {
    std::error_code missing;
    const uintmax_t size = std::filesystem::file_size(WorkDir.Path() / name, missing);
    return missing ? 0 : size;
  }

  static std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    for (size_t at = 0; at < text.size();) {
      size_t end = text.find("\r\n", at);
      if (end == std::string::npos) end = text.size();
      lines.push_back(text.substr(at, end - at));
      at = end + 2;
    }
    return lines;
  }

  ScopedWorkDir WorkDir;
};

std::string LineOf(int writer, int number) {
  // Long enough that a torn write would show: 100 bytes and a number.
  return "writer " + std::to_string(writer) + " line " + std::to_string(number) + " " +
         std::string(100, 'a' + writer % 26) + "\r\n";
}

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

// Several nodes at once, with and without rotations: every line whole, and
// each writer's lines in its own order.
TEST_F(LogFileTest, NodesWritingAtOnceLeaveWholeLines) {
  struct Row {
    const char* name;
    int64_t keepBytes;
    bool everyLineKept;
  } rows[] = {
      {"no rotation", 1 << 30, true},
      {"many rotations", 20000, false},
  };
  constexpr int kWriters = 8;
  constexpr int kLinesEach = 400;
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    std::filesystem::remove(WorkDir.Path() / "Door.LOG");
    std::filesystem::remove(WorkDir.Path() / "Door.LOG.1");
    std::vector<pid_t> children;
    for (int w = 0; w < kWriters; ++w) {
      pid_t pid = fork();
      ASSERT_GE(pid, 0);
      if (pid == 0) {
        bool ok = true;
        for (int i = 0; i < kLinesEach; ++i)
          ok = AppendLogLine("Door.LOG", LineOf(w, i), {.keepBytes = row.keepBytes}) && ok;
        _exit(ok ? 0 : 1);
      }
      children.push_back(pid);
    }
    for (pid_t pid : children) {
      int status = 0;
      ASSERT_EQ(waitpid(pid, &status, 0), pid);
      EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    std::map<int, int> next;  // writer -> the next line number it may show
    size_t count = 0;
    for (const std::string& line : Lines(Contents("Door.LOG.1") + Contents("Door.LOG"))) {
      int writer = -1, number = -1;
      ASSERT_EQ(std::sscanf(line.c_str(), "writer %d line %d", &writer, &number), 2) << line;
      ASSERT_EQ(line + "\r\n", LineOf(writer, number));
      EXPECT_GE(number, next[writer]) << line;
      next[writer] = number + 1;
      ++count;
    }
    if (row.everyLineKept) {
      EXPECT_EQ(count, static_cast<size_t>(kWriters * kLinesEach));
    } else {
      // Past the bound by at most the lines written while one node rotated.
      EXPECT_LE(Size("Door.LOG"), 20000u + kWriters * 130u);
      EXPECT_GT(Size("Door.LOG.1"), 20000u);
    }
  }
}

}  // namespace

}  // namespace klinkum
