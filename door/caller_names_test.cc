/*
 * Checks that names lose their control bytes and are held to their limits, first on
 * WithoutControlBytes alone, then through CleanCallerNames. The fixture tests write fields of
 * TheCaller(), run the cleaning and read the same fields back, since it works in place.
 */
#include "door/caller_names.h"

#include <gtest/gtest.h>

#include "door/door_testing.h"
#include "dropfiles/caller_global.h"
#include "platform/text.h"

namespace klinkum {

namespace {

TEST(WithoutControlBytes, TakesOutEveryControlByteAndKeepsTheRest) {
  std::string printable;
  // The counter is an int so that the loop can end: an 8-bit one would never pass 255.
  for (int byte = 32; byte <= 255; byte++)
    if (byte != 127) printable += static_cast<char>(byte);
  // Only the control byte itself goes, so ESC [2J leaves [2J behind as plain text. The NUL row
  // passes its length, 8, because a bare literal would end at the NUL, and "\x07" stands apart
  // from the B because B would be read as another hex digit.
  struct Row {
    const char* name;
    std::string given, kept;
  } rows[] = {
      {"clear screen", "ANN\x1B[2JLEE", "ANN[2JLEE"},
      {"colour, then name casing would make it delete lines", "\x1B[5;31;47mBOB", "[5;31;47mBOB"},
      {"terminal title", "\x1B]0;pwned\x07JOE", "]0;pwnedJOE"},
      {"bell, backspace, tab", "A\x07" "B\bC\tD", "ABCD"},
      {"bare CR, LF, form feed", "JO\rHN\nDO\fE", "JOHNDOE"},
      {"NUL in the middle", std::string("JOHN\0DOE", 8), "JOHNDOE"},
      {"DEL and unit separator", "JO\x7FHN\x1F", "JOHN"},
      {"only control bytes", "\x1B\x07\x7F", ""},
      {"accented names stay", "J\x81RGEN M\x9ALLER", "J\x81RGEN M\x9ALLER"},
      {"every printable byte of the code page stays", printable, printable},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(WithoutControlBytes(row.given), row.kept);
  }
}

class CleanCallerNamesTest : public DoorTest {};

TEST_F(CleanCallerNamesTest, CleansEachNameAndCutsTheFullNameToTheBulletinsRoom) {
  const std::string longest(kUserNameLimit, 'N');
  // The last row fixes the order of the steps: three ESC bytes in front of a name of exactly
  // kUserNameLimit must cost it nothing, whereas cutting before cleaning would lose its last three
  // letters.
  struct Row {
    const char* name;
    std::string user, first, last;
    std::string cleanUser, cleanFirst, cleanLast;
  } rows[] = {
      {"ordinary names stay", "JOHN DOE", "JOHN", "DOE", "JOHN DOE", "JOHN", "DOE"},
      {"each name loses its control bytes", "\x1B[2JANN LEE", "\x1B[2JANN", "L\x07" "EE",
       "[2JANN LEE", "[2JANN", "LEE"},
      {"the longest full name stays", longest, "", "", longest, "", ""},
      {"one more is cut", longest + "X", "", "", longest, "", ""},
      {"control bytes do not count", "\x1B\x1B\x1B" + longest, "", "", longest, "", ""},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    TheCaller().UserName = row.user;
    TheCaller().FirstName = row.first;
    TheCaller().LastName = row.last;
    CleanCallerNames();
    EXPECT_EQ(TheCaller().UserName, row.cleanUser);
    EXPECT_EQ(TheCaller().FirstName, row.cleanFirst);
    EXPECT_EQ(TheCaller().LastName, row.cleanLast);
  }
}

// Each shown text is cut to the most its widest use shows; what fits stays.
TEST_F(CleanCallerNamesTest, CutsEveryShownTextToItsRoom) {
  const std::string huge(1 << 20, 'X');
  struct Row {
    const char* name;
    std::string* field;
    size_t limit;
  } rows[] = {
      {"first name", &TheCaller().FirstName, 42}, {"last name", &TheCaller().LastName, 42},
      {"city", &TheCaller().City, 62},            {"BBS name", &TheCaller().BbsName, 54},
      {"sysop's name", &TheCaller().SysopName, 66},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // At the limit, one over it and about a million bytes: for the BBS name 54, 55 and 1048576 all
    // have to end as 54.
    for (size_t length : {row.limit, row.limit + 1, huge.size()}) {
      *row.field = huge.substr(0, length);
      CleanCallerNames();
      EXPECT_EQ(*row.field, huge.substr(0, row.limit));
    }
    *row.field = "SPRINGFIELD, IL";
    CleanCallerNames();
    EXPECT_EQ(*row.field, "SPRINGFIELD, IL");
  }
}

}  // namespace

}  // namespace klinkum
