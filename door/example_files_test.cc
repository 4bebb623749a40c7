// The configuration files shipped as examples are read by the door as they
// stand: a sysop who copies one gets the drop-file path and names it shows.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "door/door_testing.h"
#include "door/kit_reset.h"
#include "door/start_door.h"
#include "dropfiles/caller_global.h"

namespace klinkum {

namespace {

class ExampleFilesTest : public DoorTest {
 protected:
  static std::string Example(const std::string& name) {
    return SourceFile(std::filesystem::path("doc") / "examples" / name);
  }
};

TEST_F(ExampleFilesTest, EachHostsConfigurationIsReadAsDocumented) {
  struct Row {
    const char* file;
    const char* dropFile;  // line 1 for node 3
  } rows[] = {
      {"enigma.cfg", "/HOME/BBS/ENIGMA-BBS/DROP/NODE3/DOOR.SYS"},
      {"synchronet.cfg", "/SBBS/NODE3/DOOR.SYS"},
      {"mystic.cfg", "/MYSTIC/TEMP3/DOOR32.SYS"},
      {"pty.cfg", "/HOME/BBS/NODE3/DOOR.SYS"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.file);
    ResetKit();
    System.Environment["PCBNODE"] = "3";
    PutBytes("KLINKUM.CFG", Example(row.file));
    TheDoor().CommandTail = "KLINKUM.CFG /FD";
    // No BBS wrote the drop file here: the door stops after the configuration.
    EXPECT_TRUE(Ends([] { StartDoor(); }));
    EXPECT_EQ(TheCaller().DropFilePath, row.dropFile);
    EXPECT_EQ(TheCaller().BbsName, "Harbour Lights BBS");
    EXPECT_EQ(TheCaller().SysopName, "Jane Doe");
  }
}

}  // namespace

}  // namespace klinkum
