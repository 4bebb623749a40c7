// The end of the call: farewell, drop-file write-back, pending error line,
// port release, exit code 0.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace klinkum {

/// The drop file handed back by the writer of the format read; when none
/// was read, the "Error writing System File!!" banner for 4 seconds.
void HandBackDropFile();

struct EndOptions {
  int16_t error = 0;     // a run-time error the call ends on, logged to PHAND.ERR; 0: none
  int32_t location = 0;  // its location number
  bool handBack = true;  // false: the drop file stays as the BBS wrote it
};

/// What the door asked of its call's end; kept here until the next set.
struct CallEnd {
  std::string localFarewell = "Returning you to DOS";  // a LOCAL game's last line
  std::function<void()> beforeEnd = {};  // the door's last word, once, as the call ends
  int exitStatus = 0;                    // of a call that ends without a failure
};
void SetCallEnd(CallEnd end);

/// The end of the call has begun (EndCall, a lost carrier, a failure): a
/// loss reported meanwhile by the line is not handled again.
void NoteCallEnding();
bool CallEnding();
/// A failure's end: the door's last word is not run.
void DropBeforeEnd();
/// Back to no end begun and what a door gets without asking.
void ResetCallEnd();

/// "Y" (any case) shows the farewell; anything else ends silently. Never returns.
[[noreturn]] void EndCall(const std::string& farewell, const EndOptions& options = {});

}  // namespace klinkum
