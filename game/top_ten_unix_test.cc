// Node processes that update the top ten at once (they fork: POSIX only).
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "dropfiles/caller_global.h"
#include "game/game_state.h"
#include "game/game_test_fixture.h"
#include "game/score_file.h"
#include "game/top_ten.h"

namespace klinkum::game {

class NodesEndingTogetherTest : public GameTest {};

// Several nodes end their games at the same moment: each process enters its
// caller, and nobody's entry is lost.
TEST_F(NodesEndingTogetherTest, EachCallerIsKept) {
  constexpr int kNodes = 8;
  int gate[2];
  ASSERT_EQ(pipe(gate), 0);
  std::vector<pid_t> children;
  for (int node = 1; node <= kNodes; node++) {
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      close(gate[1]);
      char byte;
      (void)!read(gate[0], &byte, 1);  // every node starts when the gate opens
      TheCaller().UserName = "Node " + std::to_string(node);
      // The fake clock's pause is over at once; the node's real wait is for
      // the holder to give the lock back.
      Clock.OnWait = [] {
        int fd = open("Klinkum.LCK", O_RDWR | O_CLOEXEC);
        if (fd < 0) return;
        flock(fd, LOCK_EX);
        flock(fd, LOCK_UN);
        close(fd);
      };
      int status = 0;
      try {
        UpdateTopTen(call, node * 10);
      } catch (...) {
        status = 1;
      }
      _exit(status);
    }
    children.push_back(child);
  }
  close(gate[0]);
  close(gate[1]);
  for (pid_t child : children) {
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  }
  ReadTopTen(call);
  for (int node = 1; node <= kNodes; node++) {
    SCOPED_TRACE(node);
    EXPECT_EQ(CurrentGame().TopScores[kNodes + 1 - node], node * 10);
    EXPECT_EQ(CurrentGame().TopNames[kNodes + 1 - node], "Node " + std::to_string(node));
  }
}

}  // namespace klinkum::game
