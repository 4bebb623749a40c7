/*
 * Carries a door program through one call: RunDoor starts the call, passes the Call object to the
 * door's own function and ends the call when that returns. Most methods of Call are thin covers
 * over free functions that work on the shared caller and door records, so one static object serves
 * the whole program. A failure during the start goes straight to the error handler; a failure
 * inside the door first has the caller's time written back to the drop file.
 */
#include "door/call.h"

#include <algorithm>
#include <exception>

#include "door/caller_names.h"
#include "door/door_error.h"
#include "door/door_globals.h"
#include "door/end_call.h"
#include "door/start_door.h"
#include "door/time_limits.h"
#include "dropfiles/call_time.h"
#include "dropfiles/caller_global.h"
#include "platform/clock.h"
#include "platform/errors.h"
#include "platform/files.h"
#include "platform/failure.h"
#include "platform/system.h"
#include "platform/text.h"
#include "screen/display.h"
#include "screen/door_log.h"
#include "screen/error_trap.h"
#include "screen/line_clear.h"

namespace klinkum {

namespace {

constexpr int32_t kDaySeconds = 86400;

// A DOS text file ends at its first Ctrl-Z; what follows (an art file's
// record of its author) is not shown.
std::vector<std::string> ShownLines(const std::string& path) {
  std::vector<std::string> lines = ReadTextLines(path);
  for (size_t i = 0; i < lines.size(); ++i) {
    const size_t end = lines[i].find('\x1a');
    if (end == std::string::npos) continue;
    lines[i].erase(end);
    // Text before the Ctrl-Z on its line is kept, as "AB" from "AB\x1axyz"; a line that begins
    // with Ctrl-Z goes entirely, so no empty row is shown for it.
    lines.resize(lines[i].empty() ? i : i + 1);
    break;
  }
  return lines;
}

// The pause between screenfuls; the prompt goes again for an ANSI caller,
// and the next line takes its place from the row's start.
bool MoreWanted(Call& call) {
  const std::optional<char> more = call.AskChoice("More (Y/n)? ", "YN\r", {.promptFg = kYellow, .echo = false});
  if (TheCaller().AnsiOn) {
    ClearToEol(CursorRow(), 1, 0);
    PlaceCursor(CursorRow(), 1);
  } else {
    NewLines(1);
  }
  // Enter comes back as '\r' and counts as yes. A lower-case n arrives here as 'N', since
  // AskChoice returns the character from its key list.
  return more != 'N';
}

}  // namespace

std::string CommandLine(int argc, char** argv) {
  std::string line;
  for (int i = 1; i < argc; ++i) {
    if (i > 1) line += ' ';
    line += argv[i];
  }
  return line;
}

const CallerRecord& Call::Record() const { return TheCaller(); }

const std::string& Call::FileStem() const { return TheDoor().FileStem; }

bool Call::CheckWanted() const { return TheDoor().CheckWanted; }

int16_t Call::MinutesLeft() const { return MinutesNow().left; }

Answer Call::Ask(const std::string& prompt, const AskOptions& options) { return AskAnswer(prompt, options); }

std::optional<char> Call::GetKey(const KeyOptions& options) { return ReadKey(options); }

// Returns the matching character as `keys` spells it, whatever the case typed. Other keys are
// dropped in silence and do not restart the time-out, because the time left is worked out anew
// from the start on each round.
std::optional<char> Call::AskChoice(const std::string& prompt, const std::string& keys,
                                    const ChoiceOptions& options) {
  PrintText(prompt, {.fg = options.promptFg, .bg = options.promptBg, .codes = true});
  const int32_t start = SecondsSinceMidnight();
  for (;;) {
    int32_t left = 0;
    if (options.timeout > 0) {
      int32_t spent = SecondsSinceMidnight() - start;
      // The clock starts again at midnight: from 86390 to 5 gives -86385, and a day added makes 15
      // seconds.
      if (spent < 0) spent += kDaySeconds;
      left = options.timeout - spent;
      // Must return here, because ReadKey takes a time-out of 0 as no limit and would wait on.
      if (left <= 0) return std::nullopt;
    }
    const std::optional<char> key = ReadKey({.timeout = left});
    if (!key) return std::nullopt;
    for (char choice : keys) {
      if (UpperAscii(std::string(1, choice)) != UpperAscii(std::string(1, *key))) continue;
      if (options.echo) PrintText(std::string(1, choice), {.newLine = true});
      return choice;
    }
  }
}

void Call::Print(const std::string& text, const PrintOptions& options) { PrintText(text, options); }

// The work runs in nested lambdas, so their returns just leave the inner one; the outcome travels
// out through `shown`.
Shown Call::ShowFile(const std::string& path, const ShowOptions& options) {
  Shown shown = Shown::kWhole;
  RunUnderDoorHandler([&] {
    AtLocation(Location::kShowFile, [&] {
      if (!FileExists(path)) {
        shown = Shown::kMissing;
        return;
      }
      int16_t rows = 0;
      for (const std::string& line : ShownLines(path)) {
        // Asked before a line, not after one, so a file of exactly `rows` lines ends without a
        // question and one more line brings the first.
        if (options.rows > 0 && rows == options.rows) {
          rows = 0;
          if (!MoreWanted(*this)) {
            shown = Shown::kQuit;
            return;
          }
        }
        PrintLineAsIs(TheCaller().AnsiOn ? line : WithoutAnsiSequences(line));
        ++rows;
      }
    });
  });
  return shown;
}

void Call::DrawBox(const std::vector<std::string>& lines, const BoxOptions& options) {
  size_t longest = 0;
  for (const std::string& line : lines) longest = std::max(longest, line.size());
  // Without a given width, the longest line gets a blank and a border on each side: 10 characters
  // make a box of 14. The lower bound of 2 keeps the unsigned subtraction below from wrapping
  // round.
  const size_t width = std::clamp<size_t>(options.width > 0 ? options.width : longest + 4, 2, 80);
  const size_t inside = width - 2;
  // The cursor's place is taken once, before printing moves it.
  const int16_t row = options.row > 0 ? options.row : CursorRow();
  const int16_t column = options.column > 0 ? options.column : CursorCol();
  const PrintOptions look = {.fg = options.fg, .bg = options.bg, .column = column};
  std::vector<std::string> rows = {"\xC9" + std::string(inside, '\xCD') + "\xBB"};
  for (const std::string& line : lines) {
    // With 12 columns inside, a blank and at most 11 characters fit; longer lines are cut and
    // shorter ones padded, so the right border stays straight.
    std::string cell = " " + line.substr(0, inside > 1 ? inside - 1 : 0);
    cell.resize(inside, ' ');
    rows.push_back("\xBA" + cell + "\xBA");
  }
  rows.push_back("\xC8" + std::string(inside, '\xCD') + "\xBC");
  for (size_t i = 0; i < rows.size(); ++i) {
    PrintOptions placed = look;
    // Rows that would pass row 23 are all drawn on it, and the bottom border, drawn last, is what
    // remains there.
    placed.row = static_cast<int16_t>(std::min<size_t>(23, row + i));
    PrintText(rows[i], placed);
  }
}

void Call::Clear(int16_t background) { ClearScreen(background); }

// The namespace is needed: the bare name would find this method again and recurse without end. The
// same holds for PressEnter below.
void Call::PlaceCursor(int16_t row, int16_t column) { klinkum::PlaceCursor(row, column); }

void Call::Log(const std::string& text) { LogCallNote(text); }

void Call::Pause(int32_t milliseconds) { PauseInCall(milliseconds, IdleStart()); }

void Call::PressEnter() { klinkum::PressEnter(); }

void Call::TurnColourOn() { TurnCallerColourOn(); }

void Call::NameCaseUserName() { NameCaseCallerName(); }

void TurnCallerColourOn() {
  TheCaller().ColorOn = true;
  TheCaller().AnsiOn = true;
}

void Call::End(Ending ending) { EndCall(ending == Ending::kFarewell ? "Y" : "N"); }

namespace {

Call TheCall;

}  // namespace


void IdentifyDoor(const DoorConfig& config) {
  TheCaller().DoorName = config.name;
  TheCaller().DoorVersion = config.version;
  TheDoor().FileStem = config.fileStem;
  TheDoor().CommandTail = config.commandLine;
  TheDoor().GivenCommandTail = config.commandLine;
  TheDoor().OwnOptions = config.ownOptions;
  TheDoor().ProgramName = config.program;
}

Call& StartCall(const DoorConfig& config) {
  Call& call = TheCall;
  try {
    IdentifyDoor(config);
    // Limited before the narrowing cast: 40000 becomes 32767, where a bare cast would make it
    // negative.
    SetTimeLimits({.idleSeconds = static_cast<int16_t>(std::clamp<int32_t>(config.idleLimit, 0, 32767)),
                   .minimumMinutes = config.minimumMinutes});
    // The hook is wrapped only if there is one, since a lambda round an empty function would look
    // set and throw when called. The captured reference stays valid because the call object is
    // static.
    SetCallEnd({.localFarewell = config.farewell,
                .beforeEnd = config.beforeEnd ? std::function<void()>([&call, hook = config.beforeEnd] { hook(call); })
                                              : nullptr,
                .exitStatus = config.exitStatus});
    SetErrorFileName(config.errorFile);
    StartDoor();
  } catch (...) {
    // Before the call stands there is no drop file to hand back.
    const RunTimeFailure failure = CurrentFailure();
    DoorErrorHandler(failure);
  }
  return call;
}

void EndCallOnFailure(const RunTimeFailure& failure) {
  NoteCallEnding();
  DropBeforeEnd();
  // The caller's minutes go back to the BBS all the same; a failure on the
  // way is the error trap's to report, the first one counts.
  try {
    // The counters come first, so that the drop file gets the current minutes.
    UpdateTimeCounters();
    AtLocation(Location::kWriteBack, HandBackDropFile);
  } catch (const ProgramEnded&) {
    // The end of the program must pass through; the catch-all below would swallow it and let the
    // failure be handled after all.
    throw;
  } catch (...) {
  }
  DoorErrorHandler(failure);
}

void RunDoor(const DoorConfig& config, const std::function<void(Call&)>& door) {
  Call& call = StartCall(config);
  try {
    door(call);
  } catch (...) {
    EndCallOnFailure(CurrentFailure());
  }
  // Outside the try block, so a failure while ending normally does not start the failure ending as
  // well.
  call.End();
}

}  // namespace klinkum
