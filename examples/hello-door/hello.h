// The example door's identity and body, apart from its main() so that its
// unit test runs the same door on the in-memory platform.
#pragma once

#include <klinkum/door.h>

#include <string>

namespace hello {

/// The door's description of itself; `commandLine` and `program` come
/// from main().
klinkum::DoorConfig Config();

/// Greets the caller by name, asks a colour and whether to go on, draws a
/// box with the minutes left, logs the colour and pauses.
void Door(klinkum::Call& call);

}  // namespace hello
