/*
 * Runs ChooseCallerCharset against the in-memory line, clock and log, and checks the set chosen,
 * the bytes sent and the line logged. The terminal is played through the clock's wait hook, so its
 * reply comes in while the door waits. The tables call SetUp again for each row, so the rows share
 * one fixture object and one working directory.
 */
#include "door/caller_charset.h"

#include <gtest/gtest.h>

#include "door/door_testing.h"
#include "screen/door_log.h"

namespace klinkum {

namespace {

class CallerCharsetTest : public DoorTest {
 protected:
  void SetUp() override {
    DoorTest::SetUp();
    // SetUp runs again for each table row in the same directory; a line left from the row before
    // could otherwise satisfy the search.
    std::filesystem::remove(At("Klinkum.LOG"));
    SetDoorLogName(At("Klinkum.LOG"));
    StartRemoteCall();
  }
  std::string Log() const { return Exists("Klinkum.LOG") ? Contents("Klinkum.LOG") : ""; }
  // What the caller's terminal answers once the door has asked, at the first wait.
  void AnswerAtFirstWait(const std::string& bytes) {
    Clock.OnWait = [this, bytes] {
      if (answered_) return;
      answered_ = true;
      Line.Incoming.insert(Line.Incoming.end(), bytes.begin(), bytes.end());
    };
  }
  std::string Typed() {
    std::string keys;
    for (int16_t byte = ReadChar(); byte != 0; byte = ReadChar()) keys += static_cast<char>(byte);
    return keys;
  }
  bool answered_ = false;
};

// U+2588, a full block, between two cursor queries: a UTF-8 terminal draws one character, a code
// page 437 terminal three.
const std::string kQuestion = "\x1B[6n\xE2\x96\x88\x1B[6n";

TEST_F(CallerCharsetTest, AutoTakesWhatTheCursorDid) {
  // Erasing goes to the first reported place, blanks the columns moved and goes back; without
  // usable reports it steps back over three. The far corner moved 999 - 1 = 998 columns, yet only
  // three blanks go out.
  struct Row {
    const char* name;
    std::string answer;
    CharacterSet set;
    std::string erase, logged;
  } rows[] = {
      {"one column: UTF-8", "\x1B[5;10R\x1B[5;11R", CharacterSet::kUtf8,
       "\x1B[5;10H \x1B[5;10H", "character set UTF8, detected: a 3-byte character moved the cursor 1 column"},
      {"three columns: CP437", "\x1B[5;10R\x1B[5;13R", CharacterSet::kCp437,
       "\x1B[5;10H   \x1B[5;10H", "character set CP437, detected: a 3-byte character moved the cursor 3 columns"},
      {"no answer: the default", "", CharacterSet::kCp437, "\b \b\b \b\b \b",
       "character set CP437, the default: the terminal did not report its cursor within 500 ms"},
      {"one answer only: the default", "\x1B[5;10R", CharacterSet::kCp437, "\b \b\b \b\b \b",
       "character set CP437, the default: the terminal did not report its cursor within 500 ms"},
      // A report outside the screen is no answer, and no number sizes a fill.
      {"a column past 999", "\x1B[1;1R\x1B[1;2147483647R", CharacterSet::kCp437,
       "\b \b\b \b\b \b", "character set CP437, the default: the terminal reported a cursor "
       "outside rows and columns 1 to 999"},
      {"an empty column", "\x1B[1;;R", CharacterSet::kCp437, "\b \b\b \b\b \b",
       "outside rows and columns 1 to 999"},
      {"row 0", "\x1B[0;5R\x1B[0;6R", CharacterSet::kCp437, "\b \b\b \b\b \b",
       "outside rows and columns 1 to 999"},
      {"the far corner", "\x1B[999;1R\x1B[999;999R", CharacterSet::kCp437,
       "\x1B[999;1H   \x1B[999;1H", "moved the cursor 998 columns"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    SetUp();
    // SetUp does not clear this; left true, the next row's answer would never be sent.
    answered_ = false;
    AnswerAtFirstWait(row.answer);
    const int64_t before = Clock.WaitedMillis;
    ChooseCallerCharset("auto");
    EXPECT_EQ(Line.Sent, kQuestion + row.erase);
    EXPECT_EQ(LineCharacterSet(), row.set);
    EXPECT_NE(Log().find(row.logged), std::string::npos) << Log();
    EXPECT_LE(Clock.WaitedMillis - before, kCharsetAnswerMs);
  }
}

// Keys typed while the terminal is asked reach the first prompt, decoded
// in the set that was found.
TEST_F(CallerCharsetTest, KeysTypedMeanwhileAreKept) {
  // Column 1, then column 2: one column moved, so UTF-8. The two reports are taken out, the arrow
  // key's escape sequence stays, and C3 A9 (é) is read as 82, its code page 437 byte.
  AnswerAtFirstWait("y\x1B[A\x1B[2;1R\xC3\xA9\x1B[2;2Rn\r");
  ChooseCallerCharset("AUTO");
  EXPECT_EQ(LineCharacterSet(), CharacterSet::kUtf8);
  EXPECT_EQ(Typed(), "y\x1B[A\x82n\r");
}

TEST_F(CallerCharsetTest, NamedSetsAndTheDefaults) {
  // The BBS row has a UTF-8 locale and still expects CP437: the locale counts only in a local
  // game.
  struct Row {
    const char* name;
    std::string given;
    bool local;
    std::string lang;
    CharacterSet set;
    std::string logged;  // empty: no line
  } rows[] = {
      {"named", "ascii", false, "", CharacterSet::kAscii, "character set ASCII, from /CHARSET:ascii"},
      {"named UTF-8", "UTF8", false, "", CharacterSet::kUtf8, "character set UTF8, from /CHARSET:UTF8"},
      {"a BBS call: CP437", "", false, "en_US.UTF-8", CharacterSet::kCp437, ""},
      {"a local game: the locale", "", true, "en_US.UTF-8", CharacterSet::kUtf8, ""},
      {"a local game in C", "", true, "C", CharacterSet::kCp437, ""},
      {"AUTO in a local game", "AUTO", true, "C.UTF-8", CharacterSet::kUtf8,
       "character set UTF8, the default of a local game: the sysop's locale"},
      {"no such set", "EBCDIC", false, "", CharacterSet::kCp437,
       "character set CP437, the default: /CHARSET:EBCDIC names none of CP437, UTF8, ASCII, AUTO"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    SetUp();
    if (row.local) StartLocalCall();
    System.Environment["LANG"] = row.lang;
    ChooseCallerCharset(row.given);
    EXPECT_EQ(LineCharacterSet(), row.set);
    // A remote call leaves the local terminal's set at UTF-8, whatever the line speaks; a local
    // game changes it to the chosen set.
    EXPECT_EQ(Keyboard.DrawnIn, row.local ? row.set : CharacterSet::kUtf8);
    if (row.logged.empty()) {
      EXPECT_EQ(Log(), "");
    } else {
      EXPECT_NE(Log().find(row.logged), std::string::npos) << Log();
    }
    // Holds for AUTO in a local game too: the locale decides and no cursor query goes out.
    EXPECT_EQ(Line.Sent, "");
  }
}

}  // namespace

}  // namespace klinkum
