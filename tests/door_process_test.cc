// The harness itself, on programs whose behaviour is known: what a caller's
// terminal shows, what reaches the program, and how it ends.
#include "tests/support/door_process.h"

#include <gtest/gtest.h>

namespace {

TEST(DoorProcess, ShowsWhatTheProgramSendsAndPassesTheCallersKeys) {
  DoorProcess door;
  door.Start({.program = "/bin/sh",
              .arguments = {"-c", "read answer; echo \"got $answer\"; read more"},
              .line = LineKind::kStandardIo});
  door.Type("hello\r");
  // A pty starts cooked with echo: the echo, then the program's reply.
  ASSERT_TRUE(door.WaitForText("got hello")) << door.Screen();
  EXPECT_EQ(door.Row(1), "hello");
  EXPECT_EQ(door.Row(2), "got hello");
  EXPECT_EQ(door.Cursor(), std::make_pair(3, 1));
  door.HangUp();
  EXPECT_TRUE(door.WaitForExit().has_value());
}

TEST(DoorProcess, ReadsTheCallersScreenAsCodePage437) {
  DoorProcess door;
  // 0x9B is a glyph on a BBS terminal, not a control introducer; form feed clears.
  door.Start({.program = "/bin/sh",
              .arguments = {"-c", "printf 'gone\\f\\333\\233\\260 x\\033[5;3Hy' >\"$COM1\""}});
  ASSERT_EQ(door.WaitForExit(), 0) << door.ErrorOutput();
  EXPECT_EQ(door.Row(1), "\xDB\x9B\xB0 x");
  EXPECT_EQ(door.Row(5), "  y");
  EXPECT_EQ(door.Received(), "gone\f\xDB\x9B\xB0 x\x1b[5;3Hy");
}

TEST(DoorProcess, KeepsTheLocalScreenApart) {
  DoorProcess door;
  door.Start({.program = "/bin/sh",
              .arguments = {"-c", "printf 'caller' >\"$COM1\"; printf '\\342\\226\\210 sysop'"},
              .localTerminal = true});
  ASSERT_EQ(door.WaitForExit(), 0) << door.ErrorOutput();
  EXPECT_EQ(door.Row(1), "caller");
  EXPECT_EQ(door.LocalRow(1), "\xDB sysop");
}

}  // namespace
