#include "dropfiles/caller_global.h"
#include "screen/door_log.h"

#include "dropfiles/caller_record.h"
#include "platform/clock.h"
#include "platform/files.h"
#include "platform/log_file.h"
#include "platform/serial.h"
#include "platform/system.h"
#include "platform/text.h"
#include "screen/error_trap.h"
#include "screen/name_case.h"

namespace klinkum {

namespace {

struct DoorLogState {
  std::string Name;
  int Node = 0;
  bool TellOnFossilLine = false;
  bool CallStarted = false;
  bool Ended = false;
  std::string StartDetail;
  std::string Outcome;
};

DoorLogState Log;

void Write(const std::string& what) {
  if (Log.Name.empty()) return;
  std::string line = DateText() + " " + TimeText();
  const int node = Log.Node > 0 ? Log.Node : TheCaller().NodeNumber;
  if (node > 0) line += " Node " + std::to_string(node);
  // The game recases the name during the call; every line shows the form
  // the top ten shows.
  const std::string name = WithoutControlBytes(NameCaseCopy(TheCaller().UserName));
  if (!name.empty()) line += " " + name;
  AppendLogLine(Log.Name, line + ": " + WithoutControlBytes(what) + "\r\n");
}

void WriteStartFailure(const std::string& what) {
  if (Log.Ended) return;
  Log.Ended = true;
  Write("start-up failed: " + what + (Log.StartDetail.empty() ? "" : "; " + Log.StartDetail));
  if (Log.TellOnFossilLine) {
    const std::string door = TheCaller().DoorName.empty() ? "The door" : WithoutControlBytes(TheCaller().DoorName);
    SendToUnopenedFossilLine(door + " could not start; the sysop can see why in its log.\r\n");
  }
}

// The one line of how the program ends.
void WriteEnd(const std::string& how) {
  if (!Log.CallStarted) {
    WriteStartFailure(how);
    return;
  }
  if (Log.Ended) return;
  Log.Ended = true;
  Write("call ends: " + how);
}

std::string Outcome() { return Log.Outcome.empty() ? "ended" : Log.Outcome; }

// The end nothing else logged: a start-up step that stops on its own (a
// drop file the BBS marked as not to be run, a PCBoard file too short), or
// a signal that ends a local game.
void LogSilentEnd() {
  if (Log.CallStarted) {
    WriteEnd(Outcome());
  } else {
    WriteStartFailure("stopped; the local screen shows why");
  }
}

}  // namespace

void SetDoorLogNode(int node) { Log.Node = node; }

void SetDoorLogName(const std::string& name) {
  Log.Name = name;
  SetProgramEndHook(name.empty() ? nullptr : LogSilentEnd);
  SetRefusalReporter(name.empty() ? nullptr : Write);
}

void TellCallerStartFailures(bool onFossilLine) { Log.TellOnFossilLine = onFossilLine; }

void NoteStartDetail(const std::string& detail) {
  Log.StartDetail += (Log.StartDetail.empty() ? "" : "; ") + detail;
}

void LogCallStart() {
  Log.CallStarted = true;
  Write("call starts");
}

void LogCallNote(const std::string& what) { Write(what); }

void NoteCallOutcome(const std::string& how) { Log.Outcome = how; }

void LogCallEnd() { WriteEnd(Outcome()); }

void LogCallError(int16_t error, int16_t location) {
  WriteEnd("error " + std::to_string(error) + " (" + ErrorText(error) + ") in line " +
           std::to_string(location));
}

void LogStartFailure(const std::string& what) { WriteStartFailure(what); }

void LogFileFailure(const std::string& file, int16_t error) {
  Write(file + " not written: error " + std::to_string(error) + " (" + ErrorText(error) + ")");
}

void ResetDoorLog() { Log = {}; }

}  // namespace klinkum
