// A door built on the door kit alone: it asks the caller one question,
// repeats the answer, pauses for Enter and hands the call back. The
// process tests and the benchmark start it as a BBS starts a door.
#include <string>

#include "door/ask_input.h"
#include "door/door_globals.h"
#include "door/end_call.h"
#include "door/start_door.h"
#include "dropfiles/caller_record.h"
#include "platform/failure.h"
#include "screen/display.h"
#include "screen/error_trap.h"

using namespace klinkum;

int main(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) Door.CommandTail += (i > 1 ? " " : "") + std::string(argv[i]);
  Caller.DoorName = "Door Probe";
  Caller.DoorVersion = " V 1.0";
  Door.FileStem = "Probe";
  try {
    StartDoor();
    // No length limit and no answer time-out, so that a benchmark may type
    // and erase for as long as it likes.
    const std::string name = AskInput("Your name? ", {.echoFg = kLightGreen});
    PrintText("Hello, " + name + "!", {.fg = kYellow, .newLine = true});
    PressEnter();
    EndCall("Y");
  } catch (const RunTimeFailure& failure) {
    ReportError(failure.error, failure.location);
  }
}
