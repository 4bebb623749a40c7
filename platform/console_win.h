// The sysop's console as the rest of the Windows platform sees it.
#pragma once

namespace klinkum {

/// The console's input handle (a HANDLE) for the waits; nullptr when the
/// door has no local console.
void* LocalKeyboardHandle();

/// The console's own state back as found (modes, cursor, colours).
void RestoreLocalTerminal();

/// Cooked mode and the cursor for the shell, and raw again afterwards.
void SuspendLocalTerminal();
void ResumeLocalTerminal();

}  // namespace klinkum
