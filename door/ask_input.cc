#include "door/ask_input.h"

#include <cstdlib>
#include <string>
#include <vector>

#include "door/door_error.h"
#include "door/door_globals.h"
#include "door/sysop_keys.h"
#include "door/time_limits.h"
#include "dropfiles/caller_record.h"
#include "platform/bios.h"
#include "platform/clock.h"
#include "platform/console.h"
#include "platform/serial.h"
#include "screen/display.h"
#include "screen/line_clear.h"
#include "screen/status_line.h"
#include "platform/text.h"

namespace {

constexpr int32_t kDaySeconds = 86400;
constexpr size_t kMaxWrappedLines = 20;
constexpr int kNoKey = -1;

// One call's answer: the rows word wrap has completed and the text of the
// row being typed. A chat runs a call inside a call, each with its own.
struct Answer {
  std::vector<std::string> Wrapped;  // each ends with the blank it broke at
  size_t WrappedLength = 0;
  int16_t EntryColumn = 1;

  size_t Length() const { return Door.InputAnswer.size() + WrappedLength; }
};

int CodeOf(const std::string& key) {
  if (key.empty()) return kNoKey;
  const int low = static_cast<uint8_t>(key[0]);
  const int high = key.size() > 1 ? static_cast<uint8_t>(key[1]) : 0;
  return low + high * 256;
}

void Recount(Answer& answer) {
  answer.WrappedLength = 0;
  for (const std::string& line : answer.Wrapped) answer.WrappedLength += line.size();
}

// With echo off nothing typed was shown, so nothing is erased either.
void TakeBackOneCharacter(Answer& answer, int16_t echo) {
  if (!Door.InputAnswer.empty()) {
    if (echo == 1) {
      if (Caller.DisplayOn == -1) LocalBackspace(Door.CursorRow, Door.CursorCol);
      if (Caller.LocalMode == 0) SendString(kBackspaceText + kSpaceText + kBackspaceText);
    }
    Door.InputAnswer.pop_back();
    ConsoleSetCursor(Door.CursorRow, Door.CursorCol);
  }
  if (Door.InputAnswer.empty() && !answer.Wrapped.empty()) {
    // Back to the end of the previous row, behind its blank.
    Door.InputAnswer = answer.Wrapped.back();
    const int16_t length = static_cast<int16_t>(Door.InputAnswer.size());
    Door.CursorCol = static_cast<int16_t>(length + (answer.Wrapped.size() == 1 ? answer.EntryColumn : 1));
    if (Door.CursorRow > 1) --Door.CursorRow;
    PrintText("", 15, 0, 0, 0, 0, 0, 0, 0, 0, 0);
    answer.Wrapped.pop_back();
    Recount(answer);
  }
}

// The word being typed when the row is full moves to the next row.
void WrapWord(Answer& answer, int16_t echoFg, int16_t echoBg) {
  if (answer.Wrapped.size() >= kMaxWrappedLines) return;
  std::string& text = Door.InputAnswer;
  const size_t blank = text.rfind(' ');
  if (blank == std::string::npos) return;
  const size_t i = blank + 1;
  const std::string carried = text.substr(i);
  answer.Wrapped.push_back(text.substr(0, i));
  answer.WrappedLength += i;
  Door.CursorCol = static_cast<int16_t>(Door.CursorCol - static_cast<int>(text.size()) + static_cast<int>(i));
  Door.LiteralOutput = 1;
  PrintText(std::string(carried.size(), ' '), echoFg, echoBg, 0, 0, 0, 0, 1, 0, 0, 0);
  Door.LiteralOutput = 1;
  PrintText(carried, echoFg, echoBg, 0, 0, 0, 0, 0, 0, 0, 0);
  text = carried;
}

void Finish(Answer& answer) {
  if (Door.NoNewlineAfterInput == 1) {
    Door.NoNewlineAfterInput = 0;
  } else {
    NewLines(1);
  }
  std::string whole;
  for (const std::string& line : answer.Wrapped) whole += line;
  Door.InputAnswer = whole + Door.InputAnswer;
}

void ReadAnswer(int16_t maxLength, int32_t timeout, int16_t echoFg, int16_t echoBg, int16_t endAtMax,
                const std::string& prompt, int16_t promptFg, int16_t promptBg, int16_t row,
                int16_t column, int16_t echo) {
  ConsoleShowCursor(true);
  Door.InputAnswer.clear();
  Door.LastKeyTime = SecondsSinceMidnight();
  const int32_t start = Door.LastKeyTime;
  const int64_t timeLimit = std::llabs(static_cast<int64_t>(timeout));
  // Seconds the sysop's chat or shell took: the caller could not answer then.
  int64_t sysopSeconds = 0;
  Answer answer;
  answer.EntryColumn = Door.CursorCol;
  bool refreshedThisSecond = false;

  PrintText(prompt, promptFg, promptBg, 0, 0, row, column, 0, 0, 0, 1);

  for (;;) {
    CheckTimeLimits(Door.LastKeyTime);

    const int32_t now = SecondsSinceMidnight();
    if (now % 30 == 0) {
      if (!refreshedThisSecond) UpdateStatusLine();
      refreshedThisSecond = true;
    } else {
      refreshedThisSecond = false;
    }

    std::string remote;
    if (Caller.LocalMode == 0) {
      if (CarrierLost() != 0) HandleCarrierLoss();
      const int16_t received = ReadChar();
      if (received != 0) remote = std::string(1, static_cast<char>(received));
      // A FOSSIL driver's "*" is its own; the caller cannot type one.
      if (Door.FossilMode == 1 && remote == "*") remote.clear();
      if (!remote.empty()) KeyCodeOf(remote);
    }
    const std::string local = ReadLocalKey();
    const int remoteCode = CodeOf(remote);
    const int localCode = CodeOf(local);

    if (localCode == 8 || remoteCode == 8) TakeBackOneCharacter(answer, echo);
    if (localCode == 13 || remoteCode == 13) {
      Finish(answer);
      return;
    }

    if ((localCode > 31 || remoteCode > 31) && localCode <= 127 && remoteCode <= 127) {
      Door.LastKeyTime = now;
      if (maxLength > 0 && answer.Length() >= static_cast<size_t>(maxLength) && endAtMax == 0) {
        PrintText("", echoFg, echoBg, 0, 1, 0, 0, 0, 0, 0, 0);
      } else {
        // The sysop's key wins; a control key of the sysop leaves the
        // caller's character as the text.
        const std::string& key = localCode > 31 ? local : remote;
        if (echo == 1) {
          Door.LiteralOutput = 1;
          PrintText(key, echoFg, echoBg, 0, 0, 0, 0, 0, 0, 0, 0);
        }
        Door.InputAnswer += key;
        if (echo == 1 && Door.CursorCol >= 80) WrapWord(answer, echoFg, echoBg);
        if (maxLength > 0 && endAtMax == 1 && answer.Length() >= static_cast<size_t>(maxLength)) {
          Finish(answer);
          return;
        }
      }
    }

    if (!local.empty()) {
      Door.LastKeyTime = now;
      KeyCodeOf(local);
      const int32_t before = SecondsSinceMidnight();
      SysopKeys();
      int64_t spent = SecondsSinceMidnight() - before;
      if (spent < 0) spent += kDaySeconds;
      sysopSeconds += spent;
      // The sysop's Esc leaves the chat this call belongs to.
      if (Door.ChatActive == 1 && Door.InputAnswer == kEscText) return;
    }

    if (timeLimit != 0) {
      int64_t elapsed = now - start;
      if (elapsed < 0) elapsed += kDaySeconds;
      if (elapsed - sysopSeconds > timeLimit) {
        Door.InputAnswer = "-1";
        return;
      }
    }

    if (local.empty() && remote.empty()) WaitForInputOrNextSecond();
  }
}

}  // namespace

void AskInput(int16_t maxLength, int32_t timeout, int16_t echoFg, int16_t echoBg, int16_t endAtMax,
              const std::string& prompt, int16_t promptFg, int16_t promptBg, int16_t row,
              int16_t column, int16_t echo) {
  RunUnderDoorHandler([&] {
    AtLocation(Location::kAskInput, [&] {
      ReadAnswer(maxLength, timeout, echoFg, echoBg, endAtMax, prompt, promptFg, promptBg, row,
                 column, echo);
    });
  });
}

void PressEnter() {
  RunUnderDoorHandler([] {
    AtLocation(Location::kPressEnter, [] {
      if (Door.CursorRow == 23) NewLines(1);
      const int16_t row = Door.CursorRow;
      const int16_t col = Door.CursorCol;
      if (Caller.AnsiOn == -1) {
        ClearToEol(23, 1, 0);
        PrintText(" Press (%}ENTER}) to Continue ", 12, 0, 0, 0, 23, 1, 0, 1, 0, 1);
      } else {
        if (Door.CursorRow < 23) NewLines(1);
        PrintText(std::string(27, ' ') + " Press (ENTER) to Continue ", 15, 0, 0, 0, 0, 0, 0, 0, 0, 0);
      }
      Door.NoNewlineAfterInput = 1;
      AskInput(80, 0, 0, 0, 0, "", 11, 0, 0, 0, 0);
      if (Caller.AnsiOn == -1) {
        ClearToEol(23, 1, 0);
        Door.CursorRow = row;
        Door.CursorCol = col;
        ConsoleSetCursor(row, col);
      }
    });
  });
}

void KeyCodeOf(const std::string& key) {
  const int code = CodeOf(key);
  Door.KeyCode = static_cast<int16_t>(static_cast<uint16_t>(code == kNoKey ? 0 : code));
}
