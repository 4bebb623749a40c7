// The board's own title and instructions screens beside the door, through
// the real program: shown in the caller's character set in place of the
// built-in ones, with the same prompts after them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/door_files.h"
#include "tests/support/door_process.h"
#include "tests/support/game_play.h"

namespace {

// Blocks and shades, a box corner and an accented letter: bytes whose
// UTF-8 forms are two and three bytes long.
const std::string kArt = "\xDB\xB2\xB1\xB0 Harbour Lights \x82t\xE9 \xC9\xCD\xBB";

struct ScreenCase {
  const char* name;
  std::vector<std::string> arguments;
  CallerTerminal caller;
  std::string artOnTheWire;  // what the caller's terminal is sent for kArt
};

TEST(BoardScreens, TheBoardsOwnTitleAndInstructionsComeInTheCallersSet) {
  const ScreenCase cases[] = {
      {"CP437", {"DOOR.CFG"}, CallerTerminal::kCp437, kArt},
      {"UTF-8", {"DOOR.CFG", "/CHARSET:UTF8"}, CallerTerminal::kUtf8,
       "\xE2\x96\x88\xE2\x96\x93\xE2\x96\x92\xE2\x96\x91 Harbour Lights \xC3\xA9t\xCE\x98 \xE2\x95\x94\xE2\x95\x90\xE2\x95\x97"},
  };
  for (const ScreenCase& screen : cases) {
    SCOPED_TRACE(screen.name);
    DoorProcess door;
    door.WriteFile("DOOR.CFG", CrLfText(ConfigLines(door.Path("DOOR.SYS"))));
    door.WriteFile("DOOR.SYS", CrLfText(DoorSysLines()));
    // The ANSI title wins over the plain one; its end-of-file mark ends it.
    door.WriteFile("KlinkumTitle.ans", "\x1B[1;33m" + kArt + "\r\n\x1B[0;36mOur own title\r\n\x1A" "SAUCE00 junk");
    door.WriteFile("KlinkumTitle.txt", "plain title\r\n");
    door.WriteFile("KlinkumInstructions.txt", "Throw well, " + kArt + "\r\n");
    door.Start({.program = KlinkumBinary(), .arguments = screen.arguments, .caller = screen.caller});
    ASSERT_TRUE(AnswerColourPrompt(door)) << door.Screen();
    ASSERT_TRUE(door.WaitForText("Our own title")) << door.Screen();
    ASSERT_TRUE(door.WaitForText("ENTER")) << door.Screen();
    EXPECT_EQ(door.Row(1), kArt);
    EXPECT_NE(door.Received().find(screen.artOnTheWire), std::string::npos) << door.Received();
    EXPECT_EQ(door.Screen().find("Welcome To The Game Of Klinkum"), std::string::npos) << door.Screen();
    EXPECT_EQ(door.Screen().find("SAUCE"), std::string::npos) << door.Screen();
    EXPECT_EQ(door.Screen().find("plain title"), std::string::npos) << door.Screen();
    door.Type("\r");
    ASSERT_TRUE(door.WaitForText("Quick Instructions For Klinkum?")) << door.Screen();
    door.Type("Y");
    ASSERT_TRUE(door.WaitForText("Throw well, " + kArt)) << door.Screen();
    ASSERT_TRUE(door.WaitForText("ENTER")) << door.Screen();
    EXPECT_EQ(door.Screen().find("New Player Instructions"), std::string::npos) << door.Screen();
    door.Type("\r");
    ASSERT_TRUE(door.WaitForText(kForcePrompt)) << door.Screen();
    door.HangUp();
    door.WaitForExit();
  }
}

}  // namespace
