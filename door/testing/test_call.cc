/*
 * Queues every key up front, runs the door, then reads its output and exit status from the fake
 * platform's shared state.
 */
#include "door/testing/test_call.h"

#include "door/kit_reset.h"
#include "platform/fake/fake_platform.h"

namespace klinkum {

TestCallResult RunTestCall(DoorConfig config, const std::function<void(Call&)>& door,
                           const TestCallOptions& options) {
  ResetKit();
  for (char key : options.keys) Line.Incoming.push_back(static_cast<uint8_t>(key));
  // Overrides any command line the test put in config, but only in this by-value copy.
  config.commandLine = options.commandLine;
  TestCallResult result;
  result.ended = Ends([&] { RunDoor(config, door); });
  result.sent = Line.Sent;
  result.exitStatus = System.ExitStatus;
  return result;
}

}  // namespace klinkum
