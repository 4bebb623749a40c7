#include "door/call.h"

#include "door/caller_names.h"
#include "door/door_globals.h"
#include "door/end_call.h"
#include "door/start_door.h"
#include "door/time_limits.h"
#include "dropfiles/call_time.h"
#include "dropfiles/caller_global.h"
#include "platform/clock.h"
#include "platform/failure.h"
#include "platform/text.h"
#include "screen/error_trap.h"

namespace klinkum {

std::string CommandLine(int argc, char** argv) {
  std::string line;
  for (int i = 1; i < argc; ++i) {
    if (i > 1) line += ' ';
    line += argv[i];
  }
  return line;
}

const CallerRecord& Call::Record() const { return TheCaller(); }

const DoorGlobals& Call::State() const { return TheDoor(); }

const std::string& Call::FileStem() const { return TheDoor().FileStem; }

int16_t Call::MinutesLeft() const { return MinutesNow().left; }

std::string Call::Ask(const std::string& prompt, const AskOptions& options) { return AskInput(prompt, options); }

void Call::Print(const std::string& text, const PrintOptions& options) { PrintText(text, options); }

void Call::PressEnter() { klinkum::PressEnter(); }

void Call::TurnColourOn() { TurnCallerColourOn(); }

void Call::NameCaseUserName() { NameCaseCallerName(); }

void TurnCallerColourOn() {
  TheCaller().ColorOn = true;
  TheCaller().AnsiOn = true;
}

void Call::End(const std::string& farewell) { EndCall(farewell); }

namespace {

Call TheCall;

}  // namespace

Call& CurrentCall() { return TheCall; }

void IdentifyDoor(const DoorConfig& config) {
  TheCaller().DoorName = config.name;
  TheCaller().DoorVersion = config.version;
  TheDoor().FileStem = config.fileStem;
  TheDoor().CommandTail = config.commandLine;
  TheDoor().GivenCommandTail = config.commandLine;
  TheDoor().OwnOptions = config.ownOptions;
}

Call& StartCall(const DoorConfig& config) {
  Call& call = TheCall;
  IdentifyDoor(config);
  StartDoor();
  return call;
}

void RunDoor(const DoorConfig& config, const std::function<void(Call&)>& door) {
  try {
    Call& call = StartCall(config);
    door(call);
    call.End();
  } catch (const RunTimeFailure& failure) {
    ReportError(failure.error, failure.location);
  }
}

}  // namespace klinkum
