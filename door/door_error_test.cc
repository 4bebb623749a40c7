/*
 * Throws standard library exceptions under RunUnderDoorHandler and checks that the program ends
 * with the right error and location numbers at the head of PHAND.ERR.
 */
#include "door/door_error.h"

#include <gtest/gtest.h>

#include <functional>
#include <new>
#include <stdexcept>
#include <string>
#include <vector>

#include "door/door_testing.h"

namespace klinkum {

namespace {

class DoorErrorTest : public DoorTest {};

// A library failure is a run-time failure like any other: the ERROR!
// screen, one log line under the step's number, no crash.
TEST_F(DoorErrorTest, LibraryFailuresReachTheErrorTrap) {
  struct Row {
    const char* name;
    std::function<void()> fails;
    const char* logged;
  } rows[] = {
      {"out of memory", [] { throw std::bad_alloc(); }, "Porthand: ERROR #  7  in Line 300 "},
      {"string too long", [] { std::string().reserve(std::string().max_size() + 1); },
       "Porthand: ERROR #  14  in Line 300 "},
      {"index past the end", [] { (void)std::vector<int>().at(3); },
       "Porthand: ERROR #  9  in Line 300 "},
      {"anything else", [] { throw std::runtime_error("x"); }, "Porthand: ERROR #  5  in Line 300 "},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // The check below looks at the start of the file, so a line left by the previous row would be
    // compared instead of this one's.
    std::filesystem::remove(At("PHAND.ERR"));
    EXPECT_TRUE(Ends([&] {
      RunUnderDoorHandler([&] { AtLocation(Location::kAskInput, row.fails); });
    }));
    ASSERT_TRUE(Exists("PHAND.ERR"));
    // rfind from position 0 can match only at the very start, which makes this a prefix test.
    EXPECT_EQ(Contents("PHAND.ERR").rfind(row.logged, 0), 0u) << Contents("PHAND.ERR");
  }
}

TEST_F(DoorErrorTest, LibraryFailureOutsideAnyStepReportsLocationZero) {
  // Index 5 in a two-character string throws out_of_range, error 9; with no AtLocation around it
  // the handler turns kNoLocation into 0.
  EXPECT_TRUE(Ends([] { RunUnderDoorHandler([] { (void)std::string("ab").at(5); }); }));
  EXPECT_EQ(Contents("PHAND.ERR").rfind("Porthand: ERROR #  9  in Line 0 ", 0), 0u)
      << Contents("PHAND.ERR");
}

}  // namespace

}  // namespace klinkum
