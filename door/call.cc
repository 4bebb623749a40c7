#include "door/call.h"

#include "door/door_globals.h"
#include "door/end_call.h"
#include "door/start_door.h"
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

const CallerRecord& Call::Record() const { return Caller; }

const DoorGlobals& Call::State() const { return Door; }

const std::string& Call::FileStem() const { return Door.FileStem; }

int16_t Call::MinutesLeft() const { return CallMinutesAt(Caller, MinuteOfDay(TimeText())).left; }

std::string Call::Ask(const std::string& prompt, const AskOptions& options) { return AskInput(prompt, options); }

void Call::Print(const std::string& text, const PrintOptions& options) { PrintText(text, options); }

void Call::PressEnter() { klinkum::PressEnter(); }

void Call::TurnColourOn() { TurnCallerColourOn(); }

void TurnCallerColourOn() {
  Caller.ColorOn = true;
  Caller.AnsiOn = true;
}

void Call::End(const std::string& farewell) { EndCall(farewell); }

namespace {

Call TheCall;

}  // namespace

const Call& CurrentCall() { return TheCall; }

Call& StartCall(const DoorConfig& config) {
  Call& call = TheCall;
  Caller.DoorName = config.name;
  Caller.DoorVersion = config.version;
  Door.FileStem = config.fileStem;
  Door.CommandTail = config.commandLine;
  Door.OwnOptions = config.ownOptions;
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
