#include "door/door_error.h"

#include "platform/console.h"
#include "screen/error_trap.h"

namespace klinkum {

void DoorErrorHandler(const RunTimeFailure& failure) {
  const int16_t location = failure.location == kNoLocation ? 0 : failure.location;
  try {
    ConsoleSetColor(15, 0);
    ConsoleClear();
  } catch (const RunTimeFailure&) {
    // The report below still has to happen.
  }
  ReportError(failure.error, location);
}

}  // namespace klinkum
