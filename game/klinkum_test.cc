/*
 * Checks the logo and the instructions box as plain data, then plays whole calls over a fake line
 * and clock. A call test queues the caller's keys, runs PlayGame until the call ends, and then
 * looks at the text sent, the game state and the score files. The keys must match the prompts in
 * order, pauses included, because a prompt left without keys runs into its time-out. Where input
 * typed ahead would be dropped, a hook on the clock types each answer only once the force prompt
 * stands.
 */
#include "game/klinkum.h"

#include <gtest/gtest.h>

#include <deque>

#include "game/game_state.h"
#include "game/game_test_fixture.h"
#include "platform/fake/fake_platform.h"
#include "platform/clock.h"
#include "platform/files.h"
#include "screen/name_case.h"

namespace klinkum::game {

TEST(TitleLogo, SixHalfBlockLinesOf59) {
  std::vector<std::string> logo = TitleLogo();
  ASSERT_EQ(logo.size(), 6u);
  for (const std::string& line : logo) {
    SCOPED_TRACE(line);
    EXPECT_EQ(line.size(), 59u);
    // Only the blank and the four half-block bytes may occur, so a mistyped escape in the logo
    // shows up here.
    EXPECT_EQ(line.find_first_not_of(" \xDC\xDD\xDE\xDF"), std::string::npos);
  }
}

TEST(InstructionsBox, TwentyLinesThatStartInOneColumn) {
  std::vector<std::string> box = InstructionsBox();
  ASSERT_EQ(box.size(), 20u);
  for (size_t i = 0; i < box.size(); i++) {
    SCOPED_TRACE(i + 1);
    // Two borders and 72 inside make 74; the first nine lines have one more blank in front, which
    // makes 75.
    EXPECT_EQ(box[i].size(), i < 9 ? 75u : 74u);
  }
  EXPECT_EQ(box[0], " \xC9" + std::string(72, '\xCD') + "\xBB");
  EXPECT_EQ(box[19], "\xC8" + std::string(72, '\xCD') + "\xBC");
  // Position 2 skips the leading blank and the border. The 13 blanks and the 46 characters of the
  // heading make the 59 compared.
  EXPECT_EQ(box[1].substr(2, 59), std::string(13, ' ') + "===(  New Player Instructions For Klinkum )===");
  // The text is 65 characters long, so 7 blanks fill it up to 72.
  EXPECT_EQ(box[3], " \xBA  The Object Of The Klinkum Game Is To Throw The Washer With Just" +
                        std::string(7, ' ') + "\xBA");
  EXPECT_EQ(box[17].substr(0, 51), "\xBA  Month.  Good Luck And Enjoy The Game Of Klinkum!");
  EXPECT_EQ(box[18], "\xBA" + std::string(72, ' ') + "\xBA");
}

class PlayGameTest : public GameTest {
 protected:
  // The base set-up must run first. The caller it starts has no ANSI, so a test that wants to get
  // past the colour prompt turns AnsiOn on itself.
  void SetUp() override {
    GameTest::SetUp();
    StartRemoteCaller();
  }
};

TEST_F(PlayGameTest, AnsiCallerGetsNoColourPrompt) {
  TheCaller().AnsiOn = true;
  TheCaller().ColorOn = true;
  // Enter leaves the title, N declines the instructions without an Enter, q and Enter quit at the
  // force prompt, and the last Enter leaves the top ten.
  CallerTypes("\rNq\r\r");
  EXPECT_TRUE(Ends([this] { PlayGame(call); }));
  EXPECT_EQ(TimesSent("You Need Color On"), 0);
  EXPECT_EQ(TimesSent("JOHN, Welcome To The Game Of Klinkum!"), 1);
  EXPECT_EQ(TimesSent("Test Board Presents The Klinkum Game"), 1);
  EXPECT_EQ(TimesSent("Your Sysop Is Sam Sysop"), 1);
  EXPECT_EQ(TimesSent("Klinkum V 2.0 - A Washer Toss For Your BBS"), 1);
}

TEST_F(PlayGameTest, ColourPromptTakesLowerCaseYesAndAsksAgainAfterEnter) {
  // The first Enter is an empty answer and the second leaves the error message. Then y turns
  // colour on, and the rest runs as for a caller with ANSI.
  CallerTypes("\r\ry\rNq\r\r");
  EXPECT_TRUE(Ends([this] { PlayGame(call); }));
  EXPECT_EQ(TimesSent("JOHN, You Need Color On To Operate This Door!"), 2);
  EXPECT_EQ(TimesSent("Turn Color On < Y/n >? "), 2);
  // The bell byte at the end comes from the beep that AskForColour asks for with this message.
  EXPECT_EQ(TimesSent("JOHN, That Is An Invalid Input!\x07"), 1);
  EXPECT_TRUE(TheCaller().AnsiOn);
  EXPECT_TRUE(TheCaller().ColorOn);
  EXPECT_EQ(TimesSent("JOHN, Welcome To The Game Of Klinkum!"), 1);
}

TEST_F(PlayGameTest, NoColourSkipsTheGameButWritesTheTopTen) {
  CallerTypes("N\r");
  EXPECT_TRUE(Ends([this] { PlayGame(call); }));
  EXPECT_EQ(TimesSent("Welcome To The Game"), 0);
  EXPECT_EQ(TimesSent("Quick Instructions"), 0);
  EXPECT_EQ(TimesSent("Player's Name"), 0);
  EXPECT_EQ(TimesSent("JOHN, Closing The Klinkum Game.  We Hope You Enjoyed It!"), 1);
  EXPECT_EQ(TimesSent("Please Stand By, Compiling Scores And Making Bulletins!"), 1);
  EXPECT_EQ(TimesSent("Klinkum Top Ten Scores"), 1);
  EXPECT_EQ(TimesSent("Thank You For Playing Klinkum!"), 1);
  EXPECT_EQ(TimesSent("Loading Test Board, Please Stand By!"), 1);
  // Searching backwards from position 0 finds a match only at the start of the line. The time is
  // compared as far as "12:0", because waits may move the fake clock on by some minutes.
  EXPECT_EQ(ReadTextLines("Klinkum.BLT")[1].rfind(
                std::string(22, ' ') + "Last updated on " + DateText() + " at 12:0", 0),
            0u);
  EXPECT_EQ(ReadTextLines("Klinkum.BUL")[1], " 0 ,NO NAME");
}

TEST_F(PlayGameTest, InstructionsPromptAsksAgainSilently) {
  TheCaller().AnsiOn = true;
  // After the title, x and 7 are refused and Y is taken, which makes three prompts. The next Enter
  // leaves the box.
  CallerTypes("\rx7Y\rq\r\r");
  EXPECT_TRUE(Ends([this] { PlayGame(call); }));
  EXPECT_EQ(TimesSent("Do You Want To Read The Quick Instructions For Klinkum?  Y/n "), 3);
  EXPECT_EQ(TimesSent("Invalid"), 0);
  EXPECT_EQ(TimesSent("===(  New Player Instructions For Klinkum )==="), 1);
}

TEST_F(PlayGameTest, QuitAtTheFirstThrowKeepsTheMonthsScore) {
  TheCaller().AnsiOn = true;
  // The second row is the caller's own, so the lookup must find 40, and quitting without a throw
  // must leave both rows as they are.
  Spit("Klinkum.BUL", "Klinkum.BLT\r\n 50 ,Ada\r\n 40 ,John Doe\r\n");
  CallerTypes("\rNQ\r\r");
  EXPECT_TRUE(Ends([this] { PlayGame(call); }));
  EXPECT_EQ(CurrentGame().GameScore, 0);
  EXPECT_EQ(CurrentGame().MonthScore, 40);
  EXPECT_EQ(TimesSent("John Doe, Calling From SPRINGFIELD, IL"), 1);
  EXPECT_FALSE(CurrentGame().AllThrowsUsed);
  EXPECT_EQ(TimesSent("JOHN, Closing The Klinkum Game."), 1);
  std::vector<std::string> lines = ReadTextLines("Klinkum.BUL");
  EXPECT_EQ(lines[1], " 50 ,Ada");
  EXPECT_EQ(lines[2], " 40 ,John Doe");
}

// The door waits at the force prompt (and not in a pause).
static bool AtForcePrompt() {
  const std::string prompt = "To Determine The Force Of This Throw: \x1b[0m";
  // The length check comes first because the subtraction would wrap round while less than the
  // prompt has been sent.
  return Line.Sent.size() >= prompt.size() &&
         Line.Sent.compare(Line.Sent.size() - prompt.size(), prompt.size(), prompt) == 0;
}

TEST_F(PlayGameTest, InvalidForcesAreAskedAgain) {
  TheCaller().AnsiOn = true;
  CallerTypes("\rN");
  // Each force is typed once the door asks for it: what comes during the
  // "Invalid Input!" pause is dropped.
  std::deque<std::string> forces = {"abc\r", "19\r", "51\r", "100000\r", "\r", "q\r\r"};
  Clock.OnWait = [&] {
    const bool atPrompt = AtForcePrompt();
    // The empty-line check keeps a second force from being typed before the door has read the
    // first.
    if (atPrompt && Line.Incoming.empty() && !forces.empty()) {
      CallerTypes(forces.front());
      forces.pop_front();
    }
  };
  EXPECT_TRUE(Ends([this] { PlayGame(call); }));
  EXPECT_TRUE(forces.empty());
  // The 14 characters and 65 blanks cover 79 columns, so nothing of the old prompt stays behind
  // the message.
  EXPECT_EQ(TimesSent("Invalid Input!" + std::string(65, ' ')), 5);
  EXPECT_EQ(TimesSent("Pick A Number Between <20 - 50> To Determine The Force Of This Throw: "), 6);
  EXPECT_EQ(TimesSent("Throwing"), 0);
}

TEST_F(PlayGameTest, TypeAheadAfterAnInvalidForceIsDropped) {
  TheCaller().AnsiOn = true;
  // A pasted block: the first line is no force, the rest is dropped with it.
  CallerTypes("\rNabc\r35\r40\r45\r");
  bool quit = false;
  Clock.OnWait = [&] {
    const bool atPrompt = AtForcePrompt();
    // Waiting for the message keeps q from being typed at the first prompt, and the flag keeps it
    // from being typed twice.
    if (atPrompt && Line.Incoming.empty() && !quit && TimesSent("Invalid Input!") == 1) {
      quit = true;
      CallerTypes("q\r\r");
    }
  };
  EXPECT_TRUE(Ends([this] { PlayGame(call); }));
  EXPECT_EQ(TimesSent("Invalid Input!"), 1);
  EXPECT_EQ(TimesSent("Throwing"), 0);
}

TEST_F(PlayGameTest, TwentyFiveThrowsEndTheGame) {
  TheCaller().AnsiOn = true;
  std::string keys = "\rN";
  for (int i = 0; i < 25; i++) keys += "40\r";
  // No q is needed: the 25th throw ends the game by itself, and the last Enter only leaves the top
  // ten.
  CallerTypes(keys + "\r");
  EXPECT_TRUE(Ends([this] { PlayGame(call); }));
  EXPECT_TRUE(CurrentGame().AllThrowsUsed);
  EXPECT_EQ(TimesSent("Throwing"), 25);
  EXPECT_EQ(TimesSent("Pick A Number"), 25);
  EXPECT_EQ(CurrentGame().PlaysLeft, 0);
  EXPECT_EQ(CurrentGame().MonthScore, CurrentGame().GameScore);
  EXPECT_EQ(TimesSent("JOHN, The Klinkum Game Is Over.  We Hope You Enjoyed It!"), 1);
  // The fake clock starts every game at 12:00 and seeds each throw from it,
  // so the same keys always score the same.
  EXPECT_EQ(CurrentGame().GameScore, 53);
  EXPECT_EQ(ReadTextLines("Klinkum.BUL")[1], " 53 ,John Doe");
}

TEST_F(PlayGameTest, MinusOneEndsTheCallWithoutSaving) {
  TheCaller().AnsiOn = true;
  // A typed "-1" takes the same way out as no answer at all, past EndOfGame, so no score file is
  // made.
  CallerTypes("\rN-1\r");
  EXPECT_TRUE(Ends([this] { PlayGame(call); }));
  EXPECT_EQ(TimesSent("Compiling Scores"), 0);
  EXPECT_FALSE(std::filesystem::exists("Klinkum.BUL"));
}

TEST_F(PlayGameTest, ForcePromptTimeOutEndsTheCallWithoutSaving) {
  TheCaller().AnsiOn = true;
  CallerTypes("\rN");
  EXPECT_TRUE(Ends([this] { PlayGame(call); }));
  EXPECT_EQ(TimesSent("Compiling Scores"), 0);
  EXPECT_FALSE(std::filesystem::exists("Klinkum.BUL"));
  // The prompt waits 180 seconds, which is 180000 ms; other waits in the call may add to that.
  EXPECT_GE(Clock.WaitedMillis, 180000);
}

TEST_F(PlayGameTest, ColourPromptTimeOutEndsTheCall) {
  EXPECT_TRUE(Ends([this] { PlayGame(call); }));
  // Asked once only: the time-out must not count as an invalid answer and bring the prompt back.
  EXPECT_EQ(TimesSent("Turn Color On"), 1);
  EXPECT_EQ(TimesSent("Compiling Scores"), 0);
}

// The door's colour-code markers in a caller's name are the caller's
// text: every screen that shows the name shows them as they are.
TEST_F(PlayGameTest, ANameIsNeverReadAsColourCodes) {
  TheCaller().AnsiOn = true;
  TheCaller().UserName = NameCaseCopy("^ANN^ |BO| @CY@ {DI} }ED} ~FY~ `GUS` *%HAL%");
  TheCaller().FirstName = "^ANN^|BO|";
  // Taken after NameCaseCopy, so the row written to the score file matches the caller's name and
  // the lookup finds it.
  const std::string name = TheCaller().UserName;
  Spit("Klinkum.BUL", "Klinkum.BLT\r\n 50 ," + name + "\r\n");
  CallerTypes("\rNQ\r\r");
  EXPECT_TRUE(Ends([this] { PlayGame(call); }));
  struct Row {
    const char* screen;
    std::string shown;
  } rows[] = {
      {"title", "^ANN^|BO|, Welcome To The Game Of Klinkum!"},
      {"play screen", name + ", Calling From SPRINGFIELD, IL"},
      {"end of the game", "^ANN^|BO|, Closing The Klinkum Game."},
      {"top-ten display", " 1. " + name},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.screen);
    // Exactly one match per row also shows that no marker was taken out or turned into a colour on
    // the way.
    EXPECT_EQ(TimesSent(row.shown), 1) << Line.Sent;
  }
  // The local screen's row is not part of the text sent to the caller, so it is read separately.
  EXPECT_NE(LocalScreenRowText(24).find(name), std::string::npos) << LocalScreenRowText(24);
}

}  // namespace klinkum::game
