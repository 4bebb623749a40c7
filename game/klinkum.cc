// The game's spine: identity, start-up, colour prompt, monthly check, title,
// instructions, score lookup, the throws, and the end of the game with the
// top ten. Any failure of the game's own steps goes to ReportError with
// location 0.
#include "game/klinkum.h"

#include <string>
#include <vector>

#include "door/ask_input.h"
#include "door/door_globals.h"
#include "door/end_call.h"
#include "door/start_door.h"
#include "door/top_ten_display.h"
#include "dropfiles/caller_record.h"
#include "game/game_state.h"
#include "game/play_screen.h"
#include "game/score_file.h"
#include "game/throw_model.h"
#include "game/top_ten.h"
#include "platform/failure.h"
#include "screen/display.h"
#include "screen/door_log.h"
#include "screen/error_trap.h"

namespace {

constexpr int16_t kGameLocation = 0;

// The game's name in half blocks, 59 columns a line.
const char* const kLogo[6] = {
    "  \xDE\xDD  \xDC\xDF  \xDE\xDD        \xDE\xDD    \xDE\xDD\xDC  \xDE\xDD \xDE\xDD  \xDC\xDF  \xDE\xDD   \xDE\xDD \xDE\xDD\xDC \xDC\xDE\xDD  ",
    "  \xDE\xDD \xDC\xDF   \xDE\xDD        \xDE\xDD    \xDE\xDD\xDF\xDC \xDE\xDD \xDE\xDD \xDC\xDF   \xDE\xDD   \xDE\xDD \xDE\xDD\xDF\xDC\xDF\xDE\xDD  ",
    "  \xDE\xDD\xDF\xDC    \xDE\xDD        \xDE\xDD    \xDE\xDD \xDF\xDC\xDE\xDD \xDE\xDD\xDF\xDC    \xDE\xDD   \xDE\xDD \xDE\xDD   \xDE\xDD  ",
    "  \xDE\xDD  \xDF\xDC  \xDE\xDD        \xDE\xDD    \xDE\xDD  \xDF\xDE\xDD \xDE\xDD  \xDF\xDC  \xDE\xDD   \xDE\xDD \xDE\xDD   \xDE\xDD  ",
    "  \xDE\xDD   \xDF\xDC \xDE\xDD\xDC\xDC\xDC\xDC\xDC   \xDE\xDD    \xDE\xDD   \xDE\xDD \xDE\xDD   \xDF\xDC \xDF\xDC\xDC\xDC\xDC\xDC\xDF \xDE\xDD   \xDE\xDD  ",
    "  \xDF\xDC\xDF\xDC\xDF\xDC\xDF\xDC\xDF\xDC\xDF\xDC\xDF\xDC\xDF\xDC\xDF\xDC\xDF\xDC\xDF\xDC\xDF\xDC\xDF\xDC\xDF\xDC\xDF\xDC\xDF\xDC\xDF\xDC\xDF\xDC\xDF\xDC\xDF\xDC\xDF\xDC\xDF\xDC\xDF\xDC\xDF\xDC\xDF\xDC\xDF\xDC\xDF\xDC\xDF  ",
};

void Centred(const std::string& text, int16_t fg, int16_t row = 0, int16_t beep = 0) {
  PrintText(text, fg, 0, 0, beep, row, 0, 1, 1, 0, 0);
}

std::string UpperAscii(std::string text) {
  for (char& c : text)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return text;
}

std::string Repeat(char c, int count) { return std::string(count, c); }

const char* const kCredit = "Klinkum V 2.0 - A Washer Toss For Your BBS";

// Inside texts of the instructions box, lines 2 to 19.
const char* const kInstructions[18] = {
    "             ===(  New Player Instructions For Klinkum )===",
    "",
    "  The Object Of The Klinkum Game Is To Throw The Washer With Just",
    "  Enough Force To Make It Fall In The Hole.  For An Exact Hit You",
    "  Will Get Four Points.  If You Are Very Close You Will Get Three",
    "  Points.  With The Washer Just Over The Hole You Will Get Two Points,",
    "  And Touching The Hole Will Give You Just One Point For The Throw.",
    "",
    "  There Are Several Factors To Consider When Selecting The Force With",
    "  Which To Throw The Washer.  You Are Shown The Weight Of The Washer,",
    "  The Wind, But Not Your Strength.  These Will Change With Each Throw.",
    "  When You Quit If Your Score Is In The Top Ten For That Month You",
    "  Will Be Included In The Top Ten Score Bulletin.",
    "",
    "  During Any Single Month Your Scores Accumulate Each Time You Play",
    "  Klinkum.  The Scoring And The Top Ten Bulletin Start Fresh Each New",
    "  Month.  Good Luck And Enjoy The Game Of Klinkum!",
    "",
};

}  // namespace

std::vector<std::string> InstructionsBox() {
  std::vector<std::string> box;
  box.push_back(" \xC9" + Repeat('\xCD', 72) + "\xBB");
  for (int line = 2; line <= 19; line++) {
    std::string inside = kInstructions[line - 2];
    inside.resize(72, ' ');
    // Lines 1 to 9 carry one more blank in front; centred, every line starts in column 3.
    box.push_back((line <= 9 ? " \xBA" : "\xBA") + inside + "\xBA");
  }
  box.push_back("\xC8" + Repeat('\xCD', 72) + "\xBC");
  return box;
}

std::vector<std::string> TitleLogo() { return std::vector<std::string>(kLogo, kLogo + 6); }

namespace {

// False when the caller turned colour down: the game is skipped.
[[noreturn]] void EndForNoAnswer() {
  NoteCallOutcome("no answer");
  EndCall("");
}

bool AskForColour() {
  while (true) {
    PrintText(Caller.FirstName + ", You Need Color On To Operate This Door!", 12, 0, 0, 0, 11, 2,
              1, 0, 0, 0);
    AskInput(1, 180, 9, 0, 1, "Turn Color On < Y/n >? ", 15, 2, 12, 2, 1);
    std::string answer = UpperAscii(Door.InputAnswer);
    ClearScreen(0);
    if (answer == "Y") {
      Caller.ColorOn = -1;
      Caller.AnsiOn = -1;
      return true;
    }
    if (answer == "N") return false;
    if (answer == "-1") EndForNoAnswer();
    Centred(Caller.FirstName + ", That Is An Invalid Input!", 12, 11, 1);
    PressEnter();
    ClearScreen(0);
  }
}

void TitleScreen() {
  ClearScreen(0);
  NewLines(2);
  Centred(WasherMark(), 10);
  NewLines(1);
  for (const char* line : kLogo) Centred(line, 12);
  NewLines(2);
  Centred(Caller.BbsName + " Presents The Klinkum Game", 9);
  Centred("Your Sysop Is " + Caller.SysopName, 9);
  NewLines(1);
  Centred(Caller.FirstName + ", Welcome To The Game Of Klinkum!", 12);
  NewLines(1);
  Centred(kCredit, 15);
  NewLines(1);
  PressEnter();
  ClearScreen(0);
}

void OfferInstructions() {
  while (true) {
    AskInput(1, 180, 12, 0, 1, "Do You Want To Read The Quick Instructions For Klinkum?  Y/n ", 10,
             0, 12, 9, 1);
    std::string answer = UpperAscii(Door.InputAnswer);
    if (answer == "Y") {
      ClearScreen(0);
      for (const std::string& line : InstructionsBox()) Centred(line, 10);
      PressEnter();
      ClearScreen(0);
      return;
    }
    if (answer == "N") {
      ClearScreen(0);
      return;
    }
    if (answer == "-1") {
      ClearScreen(0);
      EndForNoAnswer();
    }
  }
}

void EndOfGame() {
  ClearScreen(0);
  Centred(Caller.FirstName + (Game.AllThrowsUsed
                                  ? ", The Klinkum Game Is Over.  We Hope You Enjoyed It!"
                                  : ", Closing The Klinkum Game.  We Hope You Enjoyed It!"),
          10, 12);
  Centred("Please Stand By, Compiling Scores And Making Bulletins!", 13, 13);
  UpdateTopTen(Game.MonthScore);
  ShowTopTen("N");
  NoteCallOutcome(std::string(Game.AllThrowsUsed ? "game over" : "quit") + ", score " +
                  std::to_string(Game.GameScore) + ", month " + std::to_string(Game.MonthScore));
  ClearScreen(0);
  Centred("Thank You For Playing Klinkum!", 14, 12);
  Centred("Loading " + Caller.BbsName + ", Please Stand By!", 13, 13);
  EndCall("N");
}

}  // namespace

void PlayGame() {
  try {
    ClearScreen(0);
    if (Caller.AnsiOn == -1 || AskForColour()) {
      MonthlyCheck();
      TitleScreen();
      OfferInstructions();
      Game.MonthScore = LookUpMonthScore();
      DrawPlayScreen();
      PlayThrows();
    }
    EndOfGame();
  } catch (const RunTimeFailure& failure) {
    ReportError(failure.error, kGameLocation);
  } catch (const std::exception& e) {
    ReportError(FailureOf(e).error, kGameLocation);
  }
}

void RunGame() {
  Caller.DoorName = "Klinkum";
  Door.DoorVersion = " V 2.0";
  Door.FileStem = "Klinkum";
  StartDoor();
  Door.StatusLineOff = 0;
  PlayGame();
}
