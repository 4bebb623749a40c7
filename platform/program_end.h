// The routine SetProgramEndHook registered, for every form of EndProgram.
#pragma once

namespace klinkum {

/// Runs the registered routine once and forgets it; nothing when none.
void RunProgramEndHook();

}  // namespace klinkum
