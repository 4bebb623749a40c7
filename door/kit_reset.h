// The door kit as it starts, on the in-memory platform: the reset every
// test of the kit begins from. A door on the kit adds its own state's reset
// after this one. Test code only.
#pragma once

#include "door/door_globals.h"
#include "dropfiles/caller_record.h"
#include "platform/fake/fake_platform.h"

namespace klinkum {

/// The caller record, the door's values (with the output, input and status
/// line state they own) and the in-memory platform as at start.
inline void ResetKit() {
  ResetCallerRecord();
  ResetDoorGlobals();
  ResetFakePlatform();
}

}  // namespace klinkum
