// Node processes appending to one log at once (they fork: POSIX only).
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "platform/log_file.h"
#include "platform/log_file_testing.h"

namespace klinkum {

namespace {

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
