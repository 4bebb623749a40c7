// Drop-file and configuration fields of a megabyte each, through the real
// program: the caller gets what the screens show of them, kilobytes.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "tests/support/door_files.h"
#include "tests/support/door_process.h"
#include "tests/support/game_play.h"

namespace {

const size_t kMegabyte = 1 << 20;

// DORINFO1.DEF: BBS, sysop first and last name, port, rate, -, first and
// last name, city, graphics, level, minutes, FOSSIL.
std::vector<std::string> DorInfoLines(const std::string& first, const std::string& last,
                                      const std::string& city) {
  return {"THE KLINKUM BBS", "SAM", "SYSOP", "COM1", "38400 BAUD,N,8,1", "0", first, last, city,
          "1", "110", "45", "-1"};
}

// The bytes on the line from the start to the first force prompt, and the
// play screen's row of name and city there.
std::pair<size_t, std::string> BytesToTheFirstThrow(const std::string& huge) {
  DoorProcess door;
  std::vector<std::string> config = ConfigLines(door.Path("DORINFO1.DEF"));
  if (!huge.empty()) config = {config[0], huge, huge, huge};
  door.WriteFile("DOOR.CFG", CrLfText(config));
  door.WriteFile("DORINFO1.DEF", CrLfText(huge.empty() ? DorInfoLines("JOHN", "DOE", "SPRINGFIELD")
                                                       : DorInfoLines(huge, huge, huge)));
  door.Start({.program = KlinkumBinary(), .arguments = {"DOOR.CFG"}, .environment = FastClock(10)});
  GoToForcePrompt(door);
  const std::pair<size_t, std::string> seen = {door.Received().size(), door.Row(4)};
  door.HangUp();
  EXPECT_EQ(door.WaitForExit(), 0);
  return seen;
}

TEST(OversizedFields, MegabyteNamesCostTheCallerKilobytes) {
  if (FakeTimeLibrary().empty()) GTEST_SKIP() << "libfaketime is not installed";
  const auto [ordinary, ordinaryRow] = BytesToTheFirstThrow("");
  if (::testing::Test::HasFatalFailure()) return;
  const auto [huge, hugeRow] = BytesToTheFirstThrow(std::string(kMegabyte, 'J'));
  if (::testing::Test::HasFatalFailure()) return;
  std::printf("[ figure ] bytes on the line to the first throw: %zu with ordinary names, %zu with "
              "1 MB names, BBS and sysop names\n",
              ordinary, huge);
  EXPECT_LT(huge, ordinary + 4096);
  // The full name's 42, then the city (the box's fields drawn over it).
  EXPECT_EQ(hugeRow.substr(0, 3 + 42 + 15), "\xBA  " + std::string(42, 'J') + ", Calling From ");
  EXPECT_EQ(hugeRow.substr(70), std::string(10, 'J'));
  EXPECT_EQ(ordinaryRow.substr(0, 37), "\xBA  JOHN DOE, Calling From SPRINGFIELD");
}

}  // namespace
