// A whole call of a door on the in-memory platform, for the door's own unit
// tests: no terminal, no serial device, a clock that runs as fast as the
// door waits. Link klinkum-door-testing instead of klinkum-door.
//
// The drop file and configuration file are real files in the working
// directory the test chose; the caller's keys and what the door sends are
// strings.
#pragma once

#include <functional>
#include <string>

#include "door/call.h"

namespace klinkum {

struct TestCallOptions {
  std::string keys = {};                 // what the caller types, in order
  std::string commandLine = "DOOR.CFG";  // as the BBS gives it (LOCAL: the sysop plays)
};

struct TestCallResult {
  std::string sent;      // every byte the door sent the caller, ANSI sequences included
  bool ended = false;    // the program ended (as a call always does)
  int exitStatus = 0;    // the exit code it ended with
};

/// Runs `door` through RunDoor(config, door) as a BBS would start it, with
/// config.commandLine set from `options`. The kit is fresh before; after,
/// the in-memory local screen still shows the end of the call.
TestCallResult RunTestCall(DoorConfig config, const std::function<void(Call&)>& door,
                           const TestCallOptions& options = {});

}  // namespace klinkum
