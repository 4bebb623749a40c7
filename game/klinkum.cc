// The game's spine: identity, start-up, colour prompt, monthly check, title,
// instructions, score lookup, the throws, and the end of the game with the
// top ten. Any failure of the game's own steps goes to ReportError with
// location 0.
#include "game/klinkum.h"

#include <string>
#include <vector>

#include "door/ask_input.h"
#include "door/call.h"
#include "door/door_globals.h"
#include "door/end_call.h"
#include "game/game_state.h"
#include "game/league.h"
#include "game/play_screen.h"
#include "game/score_file.h"
#include "game/sysop_tools.h"
#include "game/throw_model.h"
#include "game/top_ten.h"
#include "game/top_ten_display.h"
#include "platform/errors.h"
#include "platform/failure.h"
#include "platform/files.h"
#include "platform/text.h"
#include "screen/display.h"
#include "screen/door_log.h"
#include "screen/error_trap.h"
#include "screen/status_line.h"

namespace klinkum::game {

namespace {

// The game's name in half blocks, 59 columns a line.
const char* const kLogo[6] = {
    "  \xDE\xDD  \xDC\xDF  \xDE\xDD        \xDE\xDD    \xDE\xDD\xDC  \xDE\xDD \xDE\xDD  \xDC\xDF  \xDE\xDD   \xDE\xDD \xDE\xDD\xDC \xDC\xDE\xDD  ",
    "  \xDE\xDD \xDC\xDF   \xDE\xDD        \xDE\xDD    \xDE\xDD\xDF\xDC \xDE\xDD \xDE\xDD \xDC\xDF   \xDE\xDD   \xDE\xDD \xDE\xDD\xDF\xDC\xDF\xDE\xDD  ",
    "  \xDE\xDD\xDF\xDC    \xDE\xDD        \xDE\xDD    \xDE\xDD \xDF\xDC\xDE\xDD \xDE\xDD\xDF\xDC    \xDE\xDD   \xDE\xDD \xDE\xDD   \xDE\xDD  ",
    "  \xDE\xDD  \xDF\xDC  \xDE\xDD        \xDE\xDD    \xDE\xDD  \xDF\xDE\xDD \xDE\xDD  \xDF\xDC  \xDE\xDD   \xDE\xDD \xDE\xDD   \xDE\xDD  ",
    "  \xDE\xDD   \xDF\xDC \xDE\xDD\xDC\xDC\xDC\xDC\xDC   \xDE\xDD    \xDE\xDD   \xDE\xDD \xDE\xDD   \xDF\xDC \xDF\xDC\xDC\xDC\xDC\xDC\xDF \xDE\xDD   \xDE\xDD  ",
    "  \xDF\xDC\xDF\xDC\xDF\xDC\xDF\xDC\xDF\xDC\xDF\xDC\xDF\xDC\xDF\xDC\xDF\xDC\xDF\xDC\xDF\xDC\xDF\xDC\xDF\xDC\xDF\xDC\xDF\xDC\xDF\xDC\xDF\xDC\xDF\xDC\xDF\xDC\xDF\xDC\xDF\xDC\xDF\xDC\xDF\xDC\xDF\xDC\xDF\xDC\xDF\xDC\xDF\xDC\xDF  ",
};

// Row 0 leaves the text where the cursor stands, so the title can flow on line by line; the fixed
// messages pass rows 11 to 13 instead.
void Centred(const std::string& text, int16_t fg, int16_t row = 0, bool beep = false) {
  PrintText(text, {.fg = fg, .beep = beep, .row = row, .newLine = true, .centre = true});
}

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

// Builds the box as a top border, the 18 inside texts and a bottom border, which makes 20 lines.
// TitleLogo and this stay apart from the drawing so that the tests can measure them.
std::vector<std::string> InstructionsBox() {
  std::vector<std::string> box;
  box.push_back(" \xC9" + Repeat('\xCD', 72) + "\xBB");
  for (int line = 2; line <= 19; line++) {
    std::string inside = kInstructions[line - 2];
    // The padding brings the right border into one column. It would also cut a text longer than 72
    // characters without a word, so new texts must fit.
    inside.resize(72, ' ');
    // Lines 1 to 9 carry one more blank in front; centred, every line starts in column 3.
    box.push_back((line <= 9 ? " \xBA" : "\xBA") + inside + "\xBA");
  }
  box.push_back("\xC8" + Repeat('\xCD', 72) + "\xBC");
  return box;
}

// The 6 here must stay equal to the length of kLogo.
std::vector<std::string> TitleLogo() { return std::vector<std::string>(kLogo, kLogo + 6); }

namespace {

// False when the caller turned colour down: the game is skipped.
[[noreturn]] void EndForNoAnswer() {
  // The outcome has to be noted first, because control does not come back from EndCall.
  NoteCallOutcome("no answer");
  EndCall("");
}

// Asks until the answer is Y or N. True means that colour is now on, false that the caller
// declined; with no answer the call ends here and nothing is returned.
bool AskForColour(Call& call) {
  while (true) {
    PrintText(call.Record().FirstName + ", You Need Color On To Operate This Door!",
              {.fg = kLightRed, .row = 11, .column = 2, .newLine = true});
    const std::string answer =
        UpperAscii(AskInput("Turn Color On < Y/n >? ", {.maxLength = 1, .timeout = 180,
                                                        .echoFg = kLightBlue, .endAtMax = true,
                                                        .promptBg = kGreen, .row = 12, .column = 2}));
    ClearScreen();
    if (answer == "Y") {
      call.TurnColourOn();
      return true;
    }
    if (answer == "N") return false;
    // The prompt takes one character, so "-1" is not something typed but the sign that the wait of
    // 180 seconds ran out.
    if (answer == "-1") EndForNoAnswer();
    // Enter alone gives an empty answer and lands here too. PressEnter holds the message until it
    // is read, then the cleared screen gets the prompt again.
    Centred(call.Record().FirstName + ", That Is An Invalid Input!", kLightRed, 11, true);
    PressEnter();
    ClearScreen();
  }
}

// The board's own screen beside the door ("KlinkumTitle.ans" or ".txt"),
// in place of the built-in one: the ANSI file for a caller with ANSI, else
// the plain one. False when the board has neither. Read as a bulletin is.
bool ShowBoardScreen(const Call& call, const std::string& which) {
  const std::string ansi = TrimmedStem(call) + which + ".ans";
  const std::string plain = TrimmedStem(call) + which + ".txt";
  // A caller with ANSI falls back to the plain file when there is no ANSI one, but a caller
  // without ANSI is not given the ANSI file, even if it is the only one there.
  const std::string name = call.Record().AnsiOn && FileExists(ansi) ? ansi : FileExists(plain) ? plain : "";
  if (name.empty()) return false;
  for (std::string line : ReadTextLines(name)) {
    // A drawing program's end-of-file mark; its SAUCE record after it is no screen.
    const size_t end = line.find('\x1A');
    // Without the mark, end is npos and substr gives the whole line. With it, only the text before
    // the mark is printed, with no new line after it, and the reading stops.
    PrintText(line.substr(0, end), {.fg = kLightGrey, .newLine = end == std::string::npos});
    if (end != std::string::npos) break;
  }
  // The result rests on the file being there, not on what it holds, so a board can blank out the
  // built-in screen with an empty file.
  return true;
}

void BuiltInTitle(const Call& call) {
  NewLines(2);
  Centred(WasherMark(call), kLightGreen);
  NewLines(1);
  for (const char* line : kLogo) Centred(line, kLightRed);
  NewLines(2);
  Centred(call.Record().BbsName + " Presents The Klinkum Game", kLightBlue);
  Centred("Your Sysop Is " + call.Record().SysopName, kLightBlue);
  NewLines(1);
  Centred(call.Record().FirstName + ", Welcome To The Game Of Klinkum!", kLightRed);
  NewLines(1);
  Centred(kCredit, kBrightWhite);
  NewLines(1);
}

// The pause and the clearing serve both kinds of title, so the board's own file needs no pause of
// its own.
void TitleScreen(const Call& call) {
  ClearScreen();
  if (!ShowBoardScreen(call, "Title")) BuiltInTitle(call);
  PressEnter();
  ClearScreen();
}

// Unlike AskForColour, a wrong key brings no message and no pause: the loop simply puts the same
// prompt at the same place again.
void OfferInstructions(const Call& call) {
  while (true) {
    const std::string answer =
        UpperAscii(AskInput("Do You Want To Read The Quick Instructions For Klinkum?  Y/n ",
                            {.maxLength = 1, .timeout = 180, .echoFg = kLightRed, .endAtMax = true,
                             .promptFg = kLightGreen, .row = 12, .column = 9}));
    if (answer == "Y") {
      ClearScreen();
      if (!ShowBoardScreen(call, "Instructions"))
        for (const std::string& line : InstructionsBox()) Centred(line, kLightGreen);
      PressEnter();
      ClearScreen();
      return;
    }
    if (answer == "N") {
      ClearScreen();
      return;
    }
    if (answer == "-1") {
      ClearScreen();
      EndForNoAnswer();
    }
  }
}

// Reached after the last throw, after quitting, and also by a caller who declined colour and never
// played. AllThrowsUsed picks the wording, so the last two get the same "Closing" text.
void EndOfGame(const Call& call) {
  GameState& game = CurrentGame();
  ClearScreen();
  Centred(call.Record().FirstName + (game.AllThrowsUsed
                                     ? ", The Klinkum Game Is Over.  We Hope You Enjoyed It!"
                                     : ", Closing The Klinkum Game.  We Hope You Enjoyed It!"),
          kLightGreen, 12);
  Centred("Please Stand By, Compiling Scores And Making Bulletins!", kLightMagenta, 13);
  // The month's score that comes back replaces the old one before the call's outcome is noted,
  // since that note prints it.
  game.MonthScore = UpdateTopTen(call, game.MonthScore, {.gamePoints = game.GameScore});
  ShowTopTen(call, "N");
  // A caller who quits at the first throw with 40 points from earlier in the month is noted as
  // "quit, score 0, month 40". It must come before EndCall, as nothing after that runs.
  NoteCallOutcome(std::string(game.AllThrowsUsed ? "game over" : "quit") + ", score " +
                  std::to_string(game.GameScore) + ", month " + std::to_string(game.MonthScore));
  ClearScreen();
  Centred("Thank You For Playing Klinkum!", kYellow, 12);
  Centred("Loading " + call.Record().BbsName + ", Please Stand By!", kLightMagenta, 13);
  EndCall("N");
}

}  // namespace

void PlayGame(Call& call) {
  try {
    ClearScreen();
    // A caller with ANSI skips the prompt, since || stops at the first true side. Declining colour
    // skips the whole block, the monthly check and the score lookup included, and goes straight to
    // EndOfGame.
    if (call.Record().AnsiOn || AskForColour(call)) {
      MonthlyCheck(call);
      TitleScreen(call);
      OfferInstructions(call);
      // The throws and EndOfGame both work from this score, so the lookup has to come before them.
      CurrentGame().MonthScore = LookUpMonthScore(call);
      DrawPlayScreen();
      PlayThrows(call);
    }
    EndOfGame(call);
  } catch (const RunTimeFailure& failure) {
    ReportError(failure.error, Location::kGame);
  } catch (const std::exception& e) {
    // Other standard exceptions carry no error number of their own, so FailureOf finds one.
    // Something thrown that is neither of the two kinds passes through this handler.
    ReportError(FailureOf(e).error, Location::kGame);
  }
}

namespace {

// Joins the sysop's and the league's options, in that order, into the one list that RunDoor takes.
std::vector<std::pair<std::string, std::string>> GameOptions() {
  std::vector<std::pair<std::string, std::string>> options = SysopOptions();
  for (const auto& option : LeagueOptions()) options.push_back(option);
  return options;
}

}  // namespace

void RunGame(const std::string& commandLine, const std::string& program) {
  RunDoor({.name = "Klinkum", .version = " V 2.0", .fileStem = "Klinkum", .commandLine = commandLine,
           .ownOptions = GameOptions(), .program = program},
          [](Call& call) {
            SetStatusLineOff(false);
            // The entry check has to come first, because PlayGame ends the call and would leave no
            // moment for it.
            if (call.CheckWanted()) ShowEntryCheck(call);
            PlayGame(call);
          });
}

}  // namespace klinkum::game
