/*
 * Plays whole scripts of keys against the door's input routine and checks the answer, the bytes
 * sent to the caller and the screen record. Bytes queued in Line.Incoming are the caller's, texts
 * in Keyboard.Keys the sysop's, and a Clock.OnWait or OnEverySecond callback feeds in more while
 * the routine waits, so timing is tested without real delay. Table tests call the two resets and
 * start a new call for each row, since the queues, the sent bytes and the door's globals are
 * shared by the rows of one test.
 */
#include "door/ask_input.h"

#include <gtest/gtest.h>

#include "door/door_testing.h"
#include "dropfiles/caller_global.h"

namespace klinkum {

namespace {

class AskInputTest : public DoorTest {
 protected:
  // Bytes join the end of the queue, so several calls make one stream. The cast keeps codes above
  // 127 positive: 0xDB arrives as 219, whether or not char is signed.
  void Type(const std::string& bytes) {
    for (char c : bytes) Line.Incoming.push_back(static_cast<uint8_t>(c));
  }

  // The throw-force question: no limit, echo on.
  static std::string AskForce() { return AskInput("", {.timeout = 180, .echoFg = kLightGreen}); }
};

// An erasure must reach the caller as backspace, blank, backspace, because a backspace alone just
// moves the cursor: "ab\bc" is sent as "ab\b \bc". Literals such as "ab\x7f" "c\r" are split
// because a following c or a would be read as one more hex digit.
TEST_F(AskInputTest, TakesTheCallersKeys) {
  struct Row {
    const char* name;
    int16_t fossil;
    std::string typed, answer, sent;
  } rows[] = {
      {"enter alone", 0, "\r", "", "\r\n"},
      {"backspace on an empty answer", 0, "\b\bok\r", "ok", "ok\r\n"},
      {"backspace erases on the caller's screen", 0, "ab\bc\r", "ac", "ab\b \bc\r\n"},
      {"other control codes are ignored", 0, "a\x01\x1b\nb\r", "ab", "ab\r\n"},
      // Most terminals send DEL for Backspace.
      {"DEL erases as backspace does", 0, "ab\x7f" "c\r", "ac", "ab\b \bc\r\n"},
      {"DEL on an empty answer", 0, "\x7f\x7fok\r", "ok", "ok\r\n"},
      {"codes above 127 are not text", 0, "\xDB" "a\r", "a", "a\r\n"},
      {"colour-code markers appear as typed", 0, "@X^|\r", "@X^|", "@X^|\r\n"},
      {"a star is text on a direct line", 0, "a*b\r", "a*b", "a*b\r\n"},
      {"the FOSSIL driver's star is dropped", 1, "a*b\r", "ab", "ab\r\n"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    ResetDoorGlobals();
    ResetFakePlatform();
    StartRemoteCall();
    // Set after ResetDoorGlobals, so the mode belongs to this row alone; the same typed star is
    // kept with 0 and dropped with 1.
    TheDoor().FossilMode = row.fossil;
    Type(row.typed);
    const std::string answer = AskForce();
    EXPECT_EQ(answer, row.answer);
    EXPECT_EQ(Line.Sent, row.sent);
  }
}

// In the second-refusal row, "abc" fills the three places, d rings the bell, the backspace takes
// c, x fills its place and y is refused in silence. The bell is thus counted per answer, and
// making room does not arm it again.
TEST_F(AskInputTest, LengthLimit) {
  struct Row {
    const char* name;
    int16_t maxLength, endAtMax;
    std::string typed, answer, sent, left;
  } rows[] = {
      // The game's yes/no questions: the first key answers.
      {"end at maximum 1", 1, 1, "yes\r", "y", "y\r\n", "es\r"},
      // One bell for all refused keys of an answer.
      {"refused beyond the maximum", 3, 0, "abcde\r", "abc", "abc\a\r\n", ""},
      {"one bell after backspace and a second refusal", 3, 0, "abcd\bxy\r", "abx",
       "abc\a\b \bx\r\n", ""},
      {"backspace makes room again", 3, 0, "abcd\bx\r", "abx", "abc\a\b \bx\r\n", ""},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    ResetDoorGlobals();
    ResetFakePlatform();
    StartRemoteCall();
    Type(row.typed);
    const std::string answer = AskInput("", {.maxLength = row.maxLength, .timeout = 180, .echoFg = kLightRed, .endAtMax = row.endAtMax == 1, .promptFg = kLightGreen});
    EXPECT_EQ(answer, row.answer);
    EXPECT_EQ(Line.Sent, row.sent);
    // Keys behind the one that finished the answer must stay queued for the next question: "yes\r"
    // with a maximum of 1 leaves "es\r".
    EXPECT_EQ(std::string(Line.Incoming.begin(), Line.Incoming.end()), row.left);
  }
}

// The start text has 77 characters, so w and o land in columns 78 and 79, and filling column 79
// moves the word down. In the second row two backspaces take these letters from row 6, the third
// takes the blank in column 77 of row 5, and X goes there. ScreenRow leaves out trailing blanks,
// hence 76 characters in the first row's expectation.
TEST_F(AskInputTest, WrapsTheWordAtTheRowEnd) {
  const std::string start = std::string(70, 'a') + " hello ";
  struct Row {
    const char* name;
    std::string typed, answer, row5, row6;
  } rows[] = {
      {"word moves to the next row", start + "world\r", start + "world", start.substr(0, 76), "world"},
      {"backspace returns to the previous row", start + "wo\b\b\bX\r", start.substr(0, 76) + "X",
       start.substr(0, 76) + "X", ""},
      {"a word without a blank stays on the row", std::string(85, 'b') + "\r", std::string(85, 'b'),
       std::string(80, 'b'), ""},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    ResetDoorGlobals();
    ResetFakePlatform();
    StartRemoteCall();
    SetCursorRecord(5, 1);
    Type(row.typed);
    const std::string answer = AskForce();
    EXPECT_EQ(answer, row.answer);
    EXPECT_EQ(ScreenRow(5), row.row5);
    EXPECT_EQ(ScreenRow(6), row.row6);
  }
}

TEST_F(AskInputTest, WrapErasesTheWordAndCarriesIt) {
  StartRemoteCall();
  // Ten columns of prompt and 67 characters again put w in column 78. The wrap therefore has to
  // count from where the answer starts, not from column 1.
  SetCursorRecord(5, 11);  // after a ten-column prompt
  const std::string start = std::string(60, 'a') + " hello ";
  // Five backspaces remove r, o, w, the blank and the o of "hello", leaving " hell" for the
  // exclamation mark.
  Type(start + "wor\b\b\b\b\b");  // back over the wrap into the first row
  Type("!\r");
  const std::string answer = AskForce();
  EXPECT_EQ(answer, std::string(60, 'a') + " hell!");
  // The two letters are blanked on the full row and typed again below.
  const std::string wrap = start + "wo" + "  \r\n" + "wo";
  EXPECT_EQ(Line.Sent.substr(0, wrap.size()), wrap);
  EXPECT_EQ(ScreenRow(5), std::string(10, ' ') + std::string(60, 'a') + " hell!");
  EXPECT_EQ(ScreenRow(6), "");
}

// 400 times "word " makes 2000 characters, as many as 25 rows of 80 hold, so the start of the
// answer has long left the screen. With no maxLength, endAtMax has nothing to act on, and the text
// must come back complete, its last blank included.
TEST_F(AskInputTest, LongAnswerStaysWholeBeyondTwentyRows) {
  StartRemoteCall();
  SetCursorRecord(1, 1);
  std::string text;
  while (text.size() < 2000) text += "word ";
  Type(text + "\r");
  const std::string answer = AskInput("", {.echoFg = kLightGreen, .endAtMax = true, .promptFg = kLightCyan});
  EXPECT_EQ(answer, text);
}

// A k comes at 10, 20 and so on up to 180 seconds, 18 in all, and none of them extends the
// time-out. The answer ends at 181 because exactly 180 seconds still counts as in time; the key of
// second 180 is still echoed.
TEST_F(AskInputTest, AnswerTimesOutEvenWhileTheCallerTypes) {
  StartRemoteCall();
  const int32_t start = SecondsSinceMidnight();
  int32_t endedAt = 0;
  OnEverySecond(start, [&](int32_t elapsed) {
    endedAt = elapsed;
    if (elapsed % 10 == 0) Line.Incoming.push_back('k');
  });
  const std::string answer = AskForce();
  EXPECT_EQ(answer, "-1");
  EXPECT_EQ(endedAt, 181);
  EXPECT_EQ(Line.Sent, std::string(18, 'k'));  // no line break
}

// Five waits of 1000 ms show that an idle pass sleeps a full second instead of polling in a tight
// loop.
TEST_F(AskInputTest, WaitsForTheNextSecondWhenNothingCame) {
  StartRemoteCall();
  const int32_t start = SecondsSinceMidnight();
  int waits = 0;
  OnEverySecond(start, [&](int32_t elapsed) {
    ++waits;
    if (elapsed == 5) Line.Incoming.push_back('\r');
  });
  AskForce();
  EXPECT_EQ(waits, 5);
  EXPECT_EQ(Clock.WaitedMillis, 5000);
}

TEST_F(AskInputTest, LocalKeyWinsOverRemoteKeyInOnePass) {
  StartRemoteCall();
  Keyboard.Keys.push_back("L");
  Line.Incoming.push_back('R');
  // Enter arrives at the first wait, after the pass that holds both keys. R is used up in that
  // pass and lost, not kept for the next one, or the answer would be "LR".
  Clock.OnWait = [] { Line.Incoming.push_back('\r'); };
  const std::string answer = AskForce();
  EXPECT_EQ(answer, "L");
  EXPECT_EQ(Line.Sent, "L\r\n");
}

TEST_F(AskInputTest, SysopTypesInALocalCall) {
  StartLocalCall();
  SetCursorRecord(3, 1);
  for (const char* key : {"h", "i", "\b", "o", "\r"}) Keyboard.Keys.push_back(key);
  const std::string answer = AskInput("Name? ", {.timeout = 180, .echoFg = kLightGreen});
  EXPECT_EQ(answer, "ho");
  EXPECT_EQ(ScreenRow(3), "Name? ho");
  // A local call has no caller on the line, so the port must stay unopened.
  EXPECT_EQ(Line.Opens, 0);
}

TEST_F(AskInputTest, WithoutNewLineSkipsOneLineBreak) {
  StartRemoteCall();
  Type("a\rb\r");
  // The first answer stops at its Enter and leaves "b\r" for the second call. That call has the
  // default newLine, and its line break shows that the option does not carry over.
  AskInput("", {.timeout = 180, .echoFg = kLightGreen, .newLine = false});
  AskForce();
  EXPECT_EQ(Line.Sent, "ab\r\n");
}

// A complete sequence is swallowed without waiting. After an ESC or an unfinished sequence the
// routine waits 200 ms once for the rest, which is why the split rows expect that time. Enter and
// backspace keep their meaning inside a sequence. Swallowing has a bound: of the 42 bytes in the
// overlong row 32 vanish and ten digits come through as text.
TEST_F(AskInputTest, KeysOfTodaysTerminals) {
  // `later` arrives at the door's first wait: the rest of a split key.
  struct Row {
    const char* name;
    std::string typed, later, answer, sent;
    int64_t waited;
  } rows[] = {
      {"cursor key", "a\x1b[Ab\r", "", "ab", "ab\r\n", 0},
      {"cursor key of the application mode", "a\x1bOAb\r", "", "ab", "ab\r\n", 0},
      {"function key with a parameter", "a\x1b[15~b\r", "", "ab", "ab\r\n", 0},
      {"key with a modifier", "\x1b[1;5Cx\r", "", "x", "x\r\n", 0},
      {"two keys in a row", "\x1b[D\x1b[Dxy\r", "", "xy", "xy\r\n", 0},
      {"a lone ESC before a letter", "\x1bx\r", "", "x", "x\r\n", 0},
      {"a lone ESC before a key", "\x1b\x1b[Bz\r", "", "z", "z\r\n", 0},
      {"Enter inside a key ends the answer", "ab\x1b[1\r", "", "ab", "ab\r\n", 0},
      {"backspace inside a key erases", "ab\x1b[\b\r", "", "a", "ab\b \b\r\n", 0},
      {"a key split after its ESC", "a\x1b", "[Ab\r", "ab", "ab\r\n", 200},
      {"a key split inside", "a\x1b[1", ";5Cb\r", "ab", "ab\r\n", 200},
      {"an overlong run after ESC [", "\x1b[" + std::string(40, '1') + "\r", "",
       std::string(10, '1'), std::string(10, '1') + "\r\n", 0},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    ResetDoorGlobals();
    ResetFakePlatform();
    StartRemoteCall();
    Type(row.typed);
    std::string later = row.later;
    Clock.OnWait = [&] {
      Type(later);
      // Emptied so that later waits add nothing; the rest of the key must come just once.
      later.clear();
    };
    EXPECT_EQ(AskForce(), row.answer);
    EXPECT_EQ(Line.Sent, row.sent);
    EXPECT_EQ(Clock.WaitedMillis, row.waited);
  }
}

TEST_F(AskInputTest, LoneEscWaitsOnlyBriefly) {
  StartRemoteCall();
  Type("a\x1b");
  int waits = 0;
  Clock.OnWait = [&] {
    // Nothing within the short wait; then text that only looks like a key.
    if (++waits == 2) Type("[Ab\r");
  };
  // Were the ESC still pending at the second wait, "[A" would be swallowed as a cursor key and the
  // answer would be "ab".
  EXPECT_EQ(AskForce(), "a[Ab");
  EXPECT_EQ(waits, 2);
}

// The answer's eight characters fill columns 72 to 79, which triggers the wrap. Seven backspaces
// leave "a", the next takes it and the last finds nothing, so the prompt must stay whole in front
// of X.
TEST_F(AskInputTest, BackspaceIntoTheFirstRowStopsAtTheAnswer) {
  StartRemoteCall();
  TheCaller().AnsiOn = true;
  TheCaller().ColorOn = true;
  // The game's force prompt: its answer starts at column 72 of row 12.
  const std::string prompt = "Pick A Number Between <20 - 50> To Determine The Force Of This Throw: ";
  Type("abc defg");         // "defg" wraps to row 13
  Type("\b\b\b\b\b\b\b");   // its four letters, the blank and "bc"
  Type("\b\bX\r");          // two more than the answer has
  const std::string answer =
      AskInput(prompt, {.timeout = 180, .echoFg = kLightGreen, .row = 12, .column = 2});
  EXPECT_EQ(answer, "X");
  EXPECT_EQ(ScreenRow(12), " " + prompt + "X");
  EXPECT_EQ(ScreenRow(13), "");
  // Back on row 12 behind the blank, where the caller's screen has it too.
  EXPECT_NE(Line.Sent.find("\x1b[12;76f"), std::string::npos);
  // After the wrapped letters are gone, "abc " remains, so the cursor belongs in column 72 + 4 =
  // 76. Column 5 would be the same four characters counted from the screen's edge.
  EXPECT_EQ(Line.Sent.find("\x1b[12;5f"), std::string::npos);
}

// The 50 keys beyond the limit ring one bell together. Echo is off, so nothing but this bell and
// the closing line break is sent.
TEST_F(AskInputTest, AnswersHaveAnUpperLength) {
  StartRemoteCall();
  Type(std::string(kMaxAnswerLength + 50, 'x') + "\r");
  const std::string answer = AskInput("", {.echo = false});
  EXPECT_EQ(answer.size(), kMaxAnswerLength);
  EXPECT_EQ(Line.Sent, "\a\r\n");
}

TEST_F(AskInputTest, AFullPromptCostsOneBell) {
  StartRemoteCall();
  TheCaller().AnsiOn = true;
  TheCaller().ColorOn = true;
  Type("abcdefgh\r");
  EXPECT_EQ(AskInput("", {.maxLength = 3}), "abc");
  const std::string echo = "\x1b[1;3f\x1b[1;37;40mc\x1b[0m";
  // The five refused keys d to h must add one bell and no cursor or colour codes after the echo of
  // c.
  EXPECT_EQ(Line.Sent.substr(Line.Sent.size() - echo.size() - 3), echo + "\a\r\n");
}

TEST_F(AskInputTest, TypeAheadIsDiscarded) {
  StartRemoteCall();
  // The closing ESC may begin a key, so discarding has to forget that state as well as the queued
  // bytes.
  Type("35\r40\r\x1b");
  DiscardTypeAhead();
  Type("[Ax\r");  // the key's rest is no key any more
  EXPECT_EQ(AskForce(), "[Ax");
}

TEST_F(AskInputTest, StatusRefreshWhenPassesSkipItsSecond) {
  // Passes only on odd seconds: none falls on :00 or :30.
  SetFakeDateTime(1995, 1, 2, 12, 0, 1);
  StartRemoteCall();
  const int32_t start = SecondsSinceMidnight();
  OnEverySecond(start, [&](int32_t elapsed) {
    // Each wait passes one second and this adds another, which keeps the passes on odd seconds.
    // Enter comes after four minutes, so the minutes left must have been refreshed although no
    // pass met a full or half minute.
    AdvanceFakeClock(1000);
    if (elapsed >= 240) Type("\r");
  });
  EXPECT_EQ(AskInput("", {}), "");
  EXPECT_EQ(TheCaller().MinutesLeftNow, 56);
  EXPECT_EQ(ScreenRow(25).substr(70, 3), " 56");
}

// When both sides send a key in one pass, a sysop's letter or extended key displaces the caller's,
// while a control key or backspace lets the caller's letter through.
TEST_F(AskInputTest, KeysOfOnePass) {
  struct Row {
    const char* name;
    std::string local;
    char remote;
    std::string answer;
  } rows[] = {
      {"an extended key and a letter: neither is text", std::string("\0<", 2), 'R', ""},
      {"a letter and a byte above 127: neither is text", "L", '\xDB', ""},
      // The sysop's control keys are no text; the caller's letter still is.
      {"a control key and a letter", "\x01", 'R', "R"},
      {"a backspace and a letter", "\b", 'R', "R"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    ResetDoorGlobals();
    ResetFakePlatform();
    StartRemoteCall();
    Keyboard.Keys.push_back(row.local);
    Line.Incoming.push_back(static_cast<uint8_t>(row.remote));
    Clock.OnWait = [] { Line.Incoming.push_back('\r'); };
    const std::string answer = AskForce();
    EXPECT_EQ(answer, row.answer);
    EXPECT_EQ(Line.Sent, row.answer + "\r\n");
  }
}

// The third backspace meets an empty answer. With echo off, none of the three may send an erasure,
// which would eat into "Pin? ".
TEST_F(AskInputTest, WithoutEchoBackspaceErasesNothing) {
  StartRemoteCall();
  SetCursorRecord(5, 1);
  Type("ab\b\b\bc\r");
  const std::string answer = AskInput("Pin? ", {.echoFg = kLightGreen, .echo = false});
  EXPECT_EQ(answer, "c");
  EXPECT_EQ(Line.Sent, "Pin? \r\n");
  EXPECT_EQ(ScreenRow(5), "Pin?");
}

// From 23:59 the clock goes from 86340 over midnight to 121 when the answer ends, and this must
// still count as 181 seconds.
TEST_F(AskInputTest, AnswerTimeOutCountsFromTheStartOfTheCall) {
  struct Row {
    const char* name;
    int hour, minute;
    int32_t timeout;
  } rows[] = {
      {"at noon", 12, 0, 180},
      {"across midnight", 23, 59, 180},
      {"a negative time-out counts by its size", 12, 0, -180},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    ResetDoorGlobals();
    ResetFakePlatform();
    SetFakeDateTime(1995, 1, 2, row.hour, row.minute, 0);
    StartLocalCall();
    int32_t endedAt = 0;
    OnEverySecond(SecondsSinceMidnight(), [&](int32_t elapsed) { endedAt = elapsed; });
    const std::string answer = AskInput("", {.timeout = row.timeout, .echoFg = kLightGreen});
    EXPECT_EQ(answer, "-1");
    EXPECT_EQ(endedAt, 181);
  }
}

// The idle limit here is 300 quiet seconds and strikes one second later, at 301. Input at 200 that
// counts moves this to 501. A refused letter counts as a sign of life; the caller's control codes
// and backspaces do not.
TEST_F(AskInputTest, IdlePeriodRestartsOnTheKeysThatCount) {
  // The caller types "a" at once; at 200 s something more comes.
  struct Row {
    const char* name;
    std::string remote, local;
    int16_t maxLength;
    int32_t timedOutAt;
  } rows[] = {
      {"nothing", "", "", 0, 301},
      {"a letter of the caller", "b", "", 0, 501},
      {"a letter refused at the limit", "b", "", 1, 501},
      {"a control code of the caller", "\n", "", 0, 301},
      {"a backspace of the caller", "\b", "", 0, 301},
      {"a key of the sysop", "", std::string("\0<", 2), 0, 501},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    ResetDoorGlobals();
    ResetFakePlatform();
    StartRemoteCall();
    Type("a");
    bool sent = false;
    int32_t quietUntil = 0;
    OnEverySecond(SecondsSinceMidnight(), [&](int32_t elapsed) {
      // A pass may miss second 200 exactly, so the test is "at or after", and the flag keeps the
      // input to one time.
      if (elapsed >= 200 && !sent) {
        sent = true;
        Type(row.remote);
        if (!row.local.empty()) Keyboard.Keys.push_back(row.local);
      }
      if (Line.Sent.find("Keyboard timeout") == std::string::npos) quietUntil = elapsed;
    });
    EXPECT_TRUE(Ends([&] { AskInput("", {.maxLength = row.maxLength, .echoFg = kLightGreen}); }));
    EXPECT_EQ(quietUntil, row.timedOutAt);
  }
}

using PressEnterTest = AskInputTest;

// The cursor stands in column 12, so a line break must come before the prompt. The typed xyz is
// neither shown nor left for the next answer.
TEST_F(PressEnterTest, PlainScreenKeepsThePromptOnItsOwnLine) {
  StartRemoteCall();
  SetCursorRecord(5, 12);
  Type("xyz\r");
  PressEnter();
  EXPECT_EQ(Line.Sent, "\r\n" + std::string(27, ' ') + " Press (ENTER) to Continue ");
  EXPECT_EQ(CursorRow(), 6);
  // The pause's own answer has no line break; the next answer has one again.
  Type("q\r");
  AskForce();
  EXPECT_EQ(Line.Sent, "\r\n" + std::string(27, ' ') + " Press (ENTER) to Continue q\r\n");
}

TEST_F(PressEnterTest, AnsiScreenRestoresTheCursorAndClearsRow23) {
  StartRemoteCall();
  TheCaller().AnsiOn = true;
  TheCaller().ColorOn = true;
  SetCursorRecord(5, 12);
  bool promptShown = false;
  Clock.OnWait = [&] {
    // Looked up during the wait, because the row is blank again once PressEnter returns.
    promptShown = ScreenRow(23).find("Press (ENTER) to Continue") != std::string::npos;
    Line.Incoming.push_back('\r');
  };
  PressEnter();
  EXPECT_TRUE(promptShown);
  EXPECT_EQ(ScreenRow(23), "");
  EXPECT_EQ(CursorRow(), 5);
  EXPECT_EQ(CursorCol(), 12);
}

// An extended key is NUL plus a scan code: D is 0x44, times 256 gives 0x4400. Its string needs the
// explicit length 2, as the NUL would otherwise end it.
TEST(KeyCodeOf, CodesOfKeys) {
  struct Row {
    const char* name;
    std::string key;
    int16_t code;
  } rows[] = {
      {"letter", "A", 65},
      {"enter", "\r", 13},
      {"F10", std::string("\0D", 2), 0x4400},
      {"up arrow", std::string("\0H", 2), 0x4800},
      {"no key", "", 0},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(KeyCodeOf(row.key), row.code);
  }
}

}  // namespace

}  // namespace klinkum
