// The in-memory platform for tests: a scripted line, a fake clock, a
// scripted keyboard, a fake operating system. Nothing here sleeps; waits
// advance the clock. The local screen is the virtual screen of
// platform/local_screen.h, read back cell by cell.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "platform/charset.h"
#include "platform/system.h"  // ProgramEnded

namespace klinkum {

struct FakeLine {
  bool Open = false;
  int16_t Port = 0;
  int16_t Fossil = 0;
  int Opens = 0;
  int Closes = 0;
  bool Carrier = true;            // false: carrier lost
  bool ModemLines = false;        // the device's modem lines can be read
  bool Stalled = false;           // with Carrier false: the caller stopped reading
  int16_t FossilAnswer = 0x1954;  // what OpenPort reports in FOSSIL mode
  std::deque<uint8_t> Incoming;   // bytes the caller "types"
  std::string Sent;               // bytes the door sent
  std::string SentUnopened;       // bytes sent to the FOSSIL line before any open
  void (*Handler)() = nullptr;    // no-carrier handler
  bool EventEnabled = false;
  int EventsRaised = 0;
  bool RaisedForThisLoss = false;
  // Lines handed over instead of a device opened by name.
  std::map<int, bool> Descriptors;  // open descriptors; true: a connected socket
  int InheritedFd = -1;             // UseInheritedLine's descriptor
  bool Telnet = false;
  std::string TcpTarget;            // "host:port" ConnectTcpLine connected to
  bool TcpRefused = false;          // ConnectTcpLine fails
  bool ReopensInPlace = false;      // what ReopenLineInPlace answers
  int InPlaceReopens = 0;
  CharacterSet Set = CharacterSet::kCp437;  // the caller's set: Sent is in it
  Utf8Input Decoder;
};
extern FakeLine Line;

struct FakeClock {
  int Year = 1995, Month = 1, Day = 2;
  int64_t Millis = 12 * 3600000LL;  // milliseconds since midnight
  int64_t WaitedMillis = 0;         // all waits added up
  // Called whenever the door waits (WaitSeconds, pauses, the input wait),
  // after the clock moved: tests script arrivals here.
  std::function<void()> OnWait;
};
extern FakeClock Clock;

/// Sets the fake date and time; time runs on midnight into the next day.
void SetFakeDateTime(int year, int month, int day, int hour, int minute, int second);

/// Moves the fake clock on (across midnight into the next date).
void AdvanceFakeClock(int64_t milliseconds);

struct FakeKeyboard {
  std::deque<std::string> Keys;   // each a ReadLocalKey result
  int Beeps = 0;
  CharacterSet DrawnIn = CharacterSet::kUtf8;  // what SetLocalCharacterSet chose
};
extern FakeKeyboard Keyboard;

/// No keys queued, no beeps counted.
void ResetFakeKeyboard();

struct FakeSystem {
  int16_t DosMajor = 5;
  int16_t DosMinor = 0;
  std::map<std::string, std::string> Environment;
  int ShellRuns = 0;
  struct ProgramRun {
    std::vector<std::string> argv;
    std::string variable, value;
  };
  std::vector<ProgramRun> ProgramsRun;  // what RunProgram was asked to run
  int ProgramExitCode = 0;
  std::function<void()> ShellAction;  // what the "shell" does while it runs
  int Ends = 0;
  int ExitStatus = 0;  // of the last EndProgram
};
extern FakeSystem System;


/// True when `step` ends the program.
inline bool Ends(const std::function<void()>& step) {
  try {
    step();
  } catch (const ProgramEnded&) {
    return true;
  }
  return false;
}

/// Everything back to the start: line, clock, keyboard, system, local screen,
/// found-file record.
void ResetFakePlatform();

}  // namespace klinkum
