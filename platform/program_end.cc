/*
 * Keeps a single end hook; a later registration replaces the earlier one.
 */
#include "platform/program_end.h"

#include "platform/system.h"

namespace klinkum {

namespace {
void (*EndHook)() = nullptr;
}  // namespace

void SetProgramEndHook(void (*hook)()) { EndHook = hook; }

void RunProgramEndHook() {
  if (void (*hook)() = EndHook) {
    // Cleared first, so a hook that comes back here is not run again.
    EndHook = nullptr;
    hook();
  }
}

}  // namespace klinkum
