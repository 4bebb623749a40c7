#include "door/end_call.h"

#include <string>

#include "door/door_error.h"
#include "door/door_globals.h"
#include "dropfiles/caller_record.h"
#include "dropfiles/text_fields.h"
#include "dropfiles/writers.h"
#include "platform/clock.h"
#include "platform/console.h"
#include "platform/files.h"
#include "platform/serial.h"
#include "platform/system.h"
#include "screen/display.h"
#include "screen/door_log.h"

namespace {

// Half of the room beside a line, halves to the even neighbour: the plain
// caller's farewell stands where the ANSI caller's is centred.
std::string PadFor(const std::string& measure) {
  const int room = 80 - static_cast<int>(measure.substr(0, 78).size());
  int pad = room / 2;
  if (room % 2 != 0 && pad % 2 != 0) ++pad;
  return std::string(pad, ' ');
}

void ShowFarewell() {
  const std::string& door = Caller.DoorName;
  const std::string bbs = TrimBlanks(Caller.BbsName);
  const bool ansi = Caller.AnsiOn == -1;

  NewLines(1);
  const std::string thanks = "Thank you for using ^" + door + "^";
  if (ansi) {
    PrintText(thanks, 14, 0, 0, 0, 0, 0, 1, 1, 0, 1);
  } else {
    PrintText(PadFor("Thank YOU FOR USING " + door) + thanks, 14, 0, 0, 0, 0, 0, 1, 0, 0, 1);
  }
  NewLines(1);
  const std::string wait = "Please wait while |" + bbs + "| reloads.";
  if (ansi) {
    PrintText(wait, 11, 0, 0, 0, 0, 0, 0, 1, 0, 1);
  } else {
    PrintText(PadFor("PLEASE WAIT WHILE " + bbs + " RELOADS.") + wait, 11, 0, 0, 0, 0, 0, 0, 0, 0, 1);
  }
  PrintText(" ", 15, 0, 0, 0, 0, 0, 1, 0, 0, 0);
}

// Number fields as in the error trap's line: a blank (or the minus sign),
// the digits, a blank.
std::string NumberField(int32_t value) { return (value >= 0 ? " " : "") + std::to_string(value) + " "; }

void LogPendingError() {
  AppendToFile("PHAND.ERR", "Porthand: ERROR # " + NumberField(Door.PendingError) + " AT LINE " +
                                NumberField(Door.PendingErrorLocation) + " ON " + DateText() +
                                " AT " + TimeText() + "\r\n");
}

}  // namespace

void EndCall(const std::string& farewell) {
  Door.CallEnding = 1;
  RunUnderDoorHandler([&] {
    // Every file is closed after its one pass; nothing is left to close.
    if (Door.CommandTail.find("LOCAL") != std::string::npos) {
      ConsoleWrite("\r\nReturning you to DOS\r\n");
    } else {
      if (UpperCase(farewell) == "Y") AtLocation(DoorLocation::kFarewell, ShowFarewell);
      AtLocation(DoorLocation::kWriteBack, WriteDropFile);
    }
    AtLocation(DoorLocation::kEndCall, [] {
      if (Door.PendingError != 0) LogPendingError();
      if (Caller.LocalMode == 0) ClosePort();
    });
    LogCallEnd();
  });
  EndProgram();
}
