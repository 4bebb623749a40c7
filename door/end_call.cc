#include "door/end_call.h"

#include <exception>
#include <functional>
#include <string>
#include <utility>

#include "door/door_error.h"
#include "door/door_globals.h"
#include "door/time_limits.h"
#include "dropfiles/caller_global.h"
#include "dropfiles/caller_record.h"
#include "dropfiles/formats.h"
#include "dropfiles/text_fields.h"
#include "platform/clock.h"
#include "platform/console.h"
#include "platform/files.h"
#include "platform/serial.h"
#include "platform/system.h"
#include "platform/text.h"
#include "screen/display.h"
#include "screen/door_log.h"
#include "screen/error_trap.h"
#include "screen/status_line.h"

namespace klinkum {

namespace {

CallEnd End;
bool EndBegun = false;

// Half of the room beside a line, halves to the even neighbour: the plain
// caller's farewell stands where the ANSI caller's is centred.
std::string PadFor(const std::string& measure) {
  const int room = 80 - static_cast<int>(measure.substr(0, 78).size());
  int pad = room / 2;
  if (room % 2 != 0 && pad % 2 != 0) ++pad;
  return std::string(pad, ' ');
}

void ShowFarewell() {
  const std::string& door = TheCaller().DoorName;
  const std::string bbs = TrimBlanks(TheCaller().BbsName);
  const bool ansi = TheCaller().AnsiOn;

  NewLines(1);
  const std::string thanks = "Thank you for using ^" + door + "^";
  if (ansi) {
    PrintText(thanks, {.fg = kYellow, .newLine = true, .centre = true, .codes = true});
  } else {
    PrintText(PadFor("Thank YOU FOR USING " + door) + thanks,
              {.fg = kYellow, .newLine = true, .codes = true});
  }
  NewLines(1);
  const std::string wait = "Please wait while |" + bbs + "| reloads.";
  if (ansi) {
    PrintText(wait, {.fg = kLightCyan, .centre = true, .codes = true});
  } else {
    PrintText(PadFor("PLEASE WAIT WHILE " + bbs + " RELOADS.") + wait, {.fg = kLightCyan, .codes = true});
  }
  PrintText(" ", {.newLine = true});
}

// Number fields as in the error trap's line: a blank (or the minus sign),
// the digits, a blank.
void LogPendingError(const EndOptions& options) {
  AppendToFile(ErrorFileName(), "Porthand: ERROR # " + NumberField(options.error) + " AT LINE " +
                                NumberField(options.location) + " ON " + DateText() +
                                " AT " + TimeText() + "\r\n");
}

// Once: a hook that ends the call itself comes back through here. A failure
// in it must not keep the drop file from going back.
void RunBeforeEndHook() {
  if (!End.beforeEnd) return;
  const std::function<void()> hook = std::move(End.beforeEnd);
  End.beforeEnd = nullptr;
  try {
    hook();
  } catch (const RunTimeFailure& failure) {
    LogCallNote("the door's last step failed: error " + std::to_string(failure.error));
  } catch (const ProgramEnded&) {
    throw;
  } catch (...) {
    LogCallNote("the door's last step failed");
  }
}

}  // namespace

void SetCallEnd(CallEnd end) { End = std::move(end); }

void NoteCallEnding() { EndBegun = true; }

bool CallEnding() { return EndBegun; }

void DropBeforeEnd() { End.beforeEnd = nullptr; }

void ResetCallEnd() {
  End = CallEnd{};
  EndBegun = false;
}

void HandBackDropFile() {
  if (WriteDropFile()) return;
  // No drop file was read (the door stopped before start-up read one).
  ShowErrorBanner("Error writing System File!!", false);
  WaitSeconds(4);
}

void EndCall(const std::string& farewell, const EndOptions& options) {
  RunBeforeEndHook();
  NoteCallEnding();
  RunUnderDoorHandler([&] {
    // Every file is closed after its one pass; nothing is left to close.
    if (TheDoor().CommandTail.find("LOCAL") != std::string::npos) {
      ConsoleWrite("\r\n" + End.localFarewell + "\r\n");
    } else {
      if (UpperAscii(farewell) == "Y") AtLocation(Location::kFarewell, ShowFarewell);
      // The minutes handed back are those left now, not at the last refresh.
      UpdateTimeCounters();
      if (options.handBack) AtLocation(Location::kWriteBack, HandBackDropFile);
    }
    AtLocation(Location::kEndCall, [&] {
      if (options.error != 0) LogPendingError(options);
      if (!TheCaller().LocalMode) ClosePort();
    });
    LogCallEnd();
  });
  EndProgram(End.exitStatus);
}

}  // namespace klinkum
