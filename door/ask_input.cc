#include "door/ask_input.h"

#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "door/door_error.h"
#include "door/door_globals.h"
#include "door/sysop_keys.h"
#include "door/time_limits.h"
#include "dropfiles/caller_global.h"
#include "dropfiles/caller_record.h"
#include "platform/bios.h"
#include "platform/clock.h"
#include "platform/console.h"
#include "platform/serial.h"
#include "platform/text.h"
#include "screen/display.h"
#include "screen/line_clear.h"
#include "screen/output_sink.h"
#include "screen/status_line.h"

namespace klinkum {

namespace {

constexpr int32_t kDaySeconds = 86400;
constexpr size_t kMaxWrappedLines = 20;
constexpr int kNoKey = -1;
constexpr int16_t kBackspace = 8;
constexpr int16_t kEnter = 13;
constexpr int16_t kEscape = 27;
constexpr int16_t kDelete = 127;
constexpr int16_t kSwallowed = -1;
// How long the rest of a caller's key sequence may lag behind its ESC: a
// terminal sends it in one go, a slow link may split it.
constexpr int kSequenceRestMs = 200;
// Longer than any key a terminal sends; the rest of a longer run is text.
constexpr size_t kMaxSequenceLength = 32;
// A paste arrives in chunks as the line takes it; the quiet that ends one.
constexpr int kTypeAheadQuietMs = 100;
constexpr int kTypeAheadRounds = 50;

// A byte the caller's key reader looked at and handed on (-1: none).
int16_t PendingByte = -1;
// The half-minute of the last status refresh (-1: none yet).
int32_t LastRefreshSlot = -1;

// One call's answer: the rows word wrap has completed and the text of the
// row being typed. A chat runs a call inside a call, each with its own.
struct Typing {
  std::string Text;                  // the row being typed
  std::vector<size_t> Blanks;        // where Text has its blanks, in order
  std::vector<std::string> Wrapped;  // each ends with the blank it broke at
  size_t WrappedLength = 0;
  int16_t EntryColumn = 1;           // where the answer's first row starts
  bool BellRung = false;             // a refused key rings once per answer

  size_t Length() const { return Text.size() + WrappedLength; }

  void Append(const std::string& key) {
    for (char c : key) {
      if (c == ' ') Blanks.push_back(Text.size());
      Text += c;
    }
  }

  void DropLast() {
    if (!Blanks.empty() && Blanks.back() == Text.size() - 1) Blanks.pop_back();
    Text.pop_back();
  }

  // `row` becomes the row being typed again.
  void Resume(const std::string& row) {
    Text = row;
    Blanks.clear();
    for (size_t i = 0; i < Text.size(); ++i)
      if (Text[i] == ' ') Blanks.push_back(i);
  }
};

// The keys of one pass of the input loop, either side may be empty.
struct Keys {
  std::string Remote, Local;
  int RemoteCode = kNoKey, LocalCode = kNoKey;
  bool LineBusy = false;  // the line had bytes, a swallowed key included
};

int CodeOf(const std::string& key) {
  if (key.empty()) return kNoKey;
  const int low = static_cast<uint8_t>(key[0]);
  const int high = key.size() > 1 ? static_cast<uint8_t>(key[1]) : 0;
  return low + high * 256;
}

void Recount(Typing& answer) {
  answer.WrappedLength = 0;
  for (const std::string& line : answer.Wrapped) answer.WrappedLength += line.size();
}

int64_t SecondsSince(int32_t start, int32_t now) {
  int64_t elapsed = now - start;
  if (elapsed < 0) elapsed += kDaySeconds;
  return elapsed;
}

// At every :00 and :30, also when no pass fell on it (a loaded machine, a
// clock that jumped, a pause in between).
void RefreshStatusWhenDue(int32_t now) {
  const int32_t slot = now / 30;
  if (slot == LastRefreshSlot) return;
  if (LastRefreshSlot >= 0 || now % 30 == 0) UpdateStatusLine();
  LastRefreshSlot = slot;
}

int16_t NextLineByte() {
  if (PendingByte >= 0) {
    const int16_t byte = PendingByte;
    PendingByte = -1;
    return byte;
  }
  return ReadChar();
}

// The next byte of a key sequence, allowing it to come a little late.
int16_t SequenceByte() {
  int16_t byte = ReadChar();
  if (byte == 0) {
    WaitForLineInput(kSequenceRestMs);
    byte = ReadChar();
  }
  return byte;
}

// The caller's next byte, 0 for none. A cursor or function key (ESC, then
// "[" or "O", parameters and a final byte) is swallowed whole and gives
// kSwallowed; an ESC followed by anything else stays a key of its own.
int16_t ReadCallerByte() {
  const int16_t byte = NextLineByte();
  if (byte != kEscape) return byte;
  const int16_t introducer = SequenceByte();
  if (introducer != '[' && introducer != 'O') {
    if (introducer != 0) PendingByte = introducer;
    return kEscape;
  }
  for (size_t length = 2; length < kMaxSequenceLength; ++length) {
    const int16_t next = SequenceByte();
    if (next == 0 || (next >= 0x40 && next <= 0x7E)) return kSwallowed;
    if (next < 0x20 || next > 0x3F) {
      PendingByte = next;
      return kSwallowed;
    }
  }
  return kSwallowed;
}

Keys ReadKeys() {
  Keys keys;
  if (!TheCaller().LocalMode) {
    if (CarrierLost()) HandleCarrierLoss();
    const int16_t received = ReadCallerByte();
    keys.LineBusy = received != 0;
    if (received > 0) keys.Remote = std::string(1, static_cast<char>(received));
    // A FOSSIL driver's "*" is its own; the caller cannot type one.
    if (TheDoor().FossilMode && keys.Remote == "*") keys.Remote.clear();
  }
  keys.Local = ReadLocalKey();
  keys.RemoteCode = CodeOf(keys.Remote);
  keys.LocalCode = CodeOf(keys.Local);
  // Most terminals send DEL for Backspace.
  if (keys.RemoteCode == kDelete) keys.RemoteCode = kBackspace;
  return keys;
}

// Cells of the row being typed, from its first column to column 80. A row
// that no blank can wrap stays full: an ANSI caller's further keys are each
// echoed on its last cell, where the terminal's cursor then stays.
int16_t RowRoom(const Typing& answer) {
  return static_cast<int16_t>(81 - (answer.Wrapped.empty() ? answer.EntryColumn : 1));
}

bool ErasesOnAFullRow(const Typing& answer, const AskOptions& options) {
  return options.echo && TheCaller().AnsiOn && !answer.Text.empty() &&
         answer.Text.size() >= static_cast<size_t>(RowRoom(answer));
}

// BS SP BS would erase the cell left of the last one and so on into the
// prompt: the last cell shows the key before the erased one again, or a
// blank once the row is no longer full.
void TakeBackOnAFullRow(const Typing& answer, const AskOptions& options) {
  const size_t left = answer.Text.size() - 1;
  const bool stillFull = left >= static_cast<size_t>(RowRoom(answer));
  const int16_t row = CursorRow();
  PrintText(stillFull ? answer.Text.substr(left - 1, 1) : kSpaceText,
            {.fg = options.echoFg, .bg = options.echoBg, .row = row, .column = 80});
  // Written on the last column, the cursor is where each terminal thinks
  // it is; the next Backspace must start from a place they all agree on.
  if (stillFull) {
    SetCursorRecord(row, 80);
  } else {
    PlaceCursor(row, 80);
  }
}

// With echo off nothing typed was shown, so nothing is erased either.
void TakeBackOneCharacter(Typing& answer, const AskOptions& options) {
  const bool echo = options.echo;
  if (ErasesOnAFullRow(answer, options)) {
    TakeBackOnAFullRow(answer, options);
    answer.DropLast();
    ConsoleSetCursor(CursorRow(), CursorCol());
  } else if (!answer.Text.empty()) {
    CellPlace place = {.row = CursorRow(), .column = CursorCol()};
    if (echo) {
      if (ScreensNow().local) place = LocalBackspace();
      ToCaller(kBackspaceText + kSpaceText + kBackspaceText);
    }
    SetCursorRecord(place.row, place.column);
    answer.DropLast();
    ConsoleSetCursor(place.row, place.column);
  }
  if (answer.Text.empty() && !answer.Wrapped.empty()) {
    // Back to the end of the previous row, behind its blank.
    answer.Resume(answer.Wrapped.back());
    const int16_t length = static_cast<int16_t>(answer.Text.size());
    const int16_t col = static_cast<int16_t>(length + (answer.Wrapped.size() == 1 ? answer.EntryColumn : 1));
    const int16_t row = CursorRow() > 1 ? static_cast<int16_t>(CursorRow() - 1) : CursorRow();
    PlaceCursor(row, col);
    answer.Wrapped.pop_back();
    Recount(answer);
  }
}

// The word being typed when the row is full moves to the next row.
void WrapWord(Typing& answer, const AskOptions& options) {
  if (answer.Wrapped.size() >= kMaxWrappedLines) return;
  if (answer.Blanks.empty()) return;
  std::string& text = answer.Text;
  const size_t i = answer.Blanks.back() + 1;
  const std::string carried = text.substr(i);
  answer.Wrapped.push_back(text.substr(0, i));
  answer.WrappedLength += i;
  SetCursorRecord(CursorRow(), static_cast<int16_t>(CursorCol() - static_cast<int>(text.size()) +
                                                    static_cast<int>(i)));
  PrintText(std::string(carried.size(), ' '),
            {.fg = options.echoFg, .bg = options.echoBg, .newLine = true});
  PrintText(carried, {.fg = options.echoFg, .bg = options.echoBg});
  // The carried word has no blank.
  text = carried;
  answer.Blanks.clear();
}

// A printable key: refused at a full answer, else echoed and taken.
// True when it completed an answer that ends at its maximum.
bool TakeCharacter(Typing& answer, const std::string& key, const AskOptions& options) {
  const bool full = answer.Length() >= kMaxAnswerLength ||
                    (options.maxLength > 0 && answer.Length() >= static_cast<size_t>(options.maxLength) &&
                     !options.endAtMax);
  if (full) {
    // A paste into a full answer costs the caller one bell, not one per key.
    if (!answer.BellRung) ToCaller("\a");
    answer.BellRung = true;
    return false;
  }
  if (options.echo) PrintText(key, {.fg = options.echoFg, .bg = options.echoBg});
  answer.Append(key);
  if (options.echo && CursorCol() >= 80) WrapWord(answer, options);
  return options.maxLength > 0 && options.endAtMax &&
         answer.Length() >= static_cast<size_t>(options.maxLength);
}

Answer Finish(Typing& answer, const AskOptions& options) {
  if (options.newLine) NewLines(1);
  std::string whole;
  for (const std::string& line : answer.Wrapped) whole += line;
  return {.text = whole + answer.Text};
}

Answer ReadAnswer(const std::string& prompt, const AskOptions& options) {
  ConsoleShowCursor(true);
  const int32_t start = SecondsSinceMidnight();
  RestartIdleTime(start);
  const int64_t timeLimit = std::llabs(static_cast<int64_t>(options.timeout));
  // Seconds the sysop's chat or shell took: the caller could not answer then.
  int64_t sysopSeconds = 0;
  PrintText(prompt, {.fg = options.promptFg, .bg = options.promptBg, .row = options.row,
                     .column = options.column, .codes = true});
  Typing answer;
  answer.EntryColumn = CursorCol();

  for (;;) {
    RestartIdleTime(CheckTimeLimits(IdleStart()).idleStart);
    const int32_t now = SecondsSinceMidnight();
    RefreshStatusWhenDue(now);

    const Keys keys = ReadKeys();
    if (keys.LocalCode == kBackspace || keys.RemoteCode == kBackspace) {
      TakeBackOneCharacter(answer, options);
    }
    if (keys.LocalCode == kEnter || keys.RemoteCode == kEnter) return Finish(answer, options);

    if ((keys.LocalCode > 31 || keys.RemoteCode > 31) && keys.LocalCode <= 127 &&
        keys.RemoteCode <= 127) {
      RestartIdleTime(now);
      // The sysop's key wins; a control key of the sysop leaves the
      // caller's character as the text.
      const std::string& key = keys.LocalCode > 31 ? keys.Local : keys.Remote;
      if (TakeCharacter(answer, key, options)) return Finish(answer, options);
    }

    if (!keys.Local.empty()) {
      RestartIdleTime(now);
      const int32_t before = SecondsSinceMidnight();
      const bool leaveChat = SysopKeys(KeyCodeOf(keys.Local));
      sysopSeconds += SecondsSince(before, SecondsSinceMidnight());
      // The sysop's Esc leaves the chat this call belongs to (SysopKeys
      // says so only in a chat).
      if (leaveChat) return {.text = kEscText};
    }

    if (timeLimit != 0 && SecondsSince(start, now) - sysopSeconds > timeLimit) return {.timedOut = true};

    if (keys.Local.empty() && !keys.LineBusy) WaitForInputOrNextSecond();
  }
}

}  // namespace

Answer AskAnswer(const std::string& prompt, const AskOptions& options) {
  Answer answer;
  RunUnderDoorHandler([&] {
    AtLocation(Location::kAskInput, [&] { answer = ReadAnswer(prompt, options); });
  });
  return answer;
}

std::string AskInput(const std::string& prompt, const AskOptions& options) {
  const Answer answer = AskAnswer(prompt, options);
  return answer.timedOut ? "-1" : answer.text;
}

std::optional<char> ReadKey(const KeyOptions& options) {
  std::optional<char> key;
  RunUnderDoorHandler([&] {
    AtLocation(Location::kAskInput, [&] {
      const int32_t start = SecondsSinceMidnight();
      RestartIdleTime(start);
      int64_t sysopSeconds = 0;
      for (;;) {
        RestartIdleTime(CheckTimeLimits(IdleStart()).idleStart);
        const int32_t now = SecondsSinceMidnight();
        RefreshStatusWhenDue(now);
        const Keys keys = ReadKeys();
        // A character of the sysop's counts as typed; a function key is a
        // sysop key only.
        if (!keys.Local.empty()) {
          RestartIdleTime(now);
          if (keys.LocalCode > 0 && keys.LocalCode < 256) {
            key = keys.Local[0];
            return;
          }
          const int32_t before = SecondsSinceMidnight();
          SysopKeys(KeyCodeOf(keys.Local));
          sysopSeconds += SecondsSince(before, SecondsSinceMidnight());
        }
        if (keys.RemoteCode > 0 && keys.RemoteCode < 256) {
          RestartIdleTime(now);
          key = static_cast<char>(keys.RemoteCode);
          return;
        }
        if (options.timeout > 0 && SecondsSince(start, now) - sysopSeconds > options.timeout) return;
        if (keys.Local.empty() && !keys.LineBusy) WaitForInputOrNextSecond();
      }
    });
  });
  return key;
}

void PressEnter() {
  RunUnderDoorHandler([] {
    AtLocation(Location::kPressEnter, [] {
      if (CursorRow() == 23) NewLines(1);
      const int16_t row = CursorRow();
      const int16_t col = CursorCol();
      if (TheCaller().AnsiOn) {
        ClearToEol(23, 1, 0);
        PrintText(" Press (%}ENTER}) to Continue ",
                  {.fg = kLightRed, .row = 23, .column = 1, .centre = true, .codes = true});
      } else {
        if (CursorRow() < 23) NewLines(1);
        PrintText(std::string(27, ' ') + " Press (ENTER) to Continue ");
      }
      AskInput("", {.maxLength = 80, .echoFg = kBlack, .promptFg = kLightCyan, .echo = false,
                    .newLine = false});
      if (TheCaller().AnsiOn) {
        ClearToEol(23, 1, 0);
        SetCursorRecord(row, col);
        ConsoleSetCursor(row, col);
      }
    });
  });
}

void DiscardTypeAhead() {
  PendingByte = -1;
  if (TheCaller().LocalMode) return;
  // The rest of a paste still on its way goes too, until the line has been
  // quiet for a moment; a sender that never stops is not waited out.
  size_t dropped = 0;
  for (int round = 0; round < kTypeAheadRounds; ++round) {
    while (dropped < 4 * kMaxAnswerLength && ReadChar() != 0) ++dropped;
    WaitForLineInput(kTypeAheadQuietMs);
    if (ReadChar() == 0) break;
    ++dropped;
  }
}

void ResetAskInput() {
  PendingByte = -1;
  LastRefreshSlot = -1;
}

int16_t KeyCodeOf(const std::string& key) {
  const int code = CodeOf(key);
  return static_cast<int16_t>(static_cast<uint16_t>(code == kNoKey ? 0 : code));
}

}  // namespace klinkum
