// The end of the call: farewell, drop-file write-back, pending error line,
// port release, exit code 0.
#pragma once

#include <cstdint>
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

/// "Y" (any case) shows the farewell; anything else ends silently. Never returns.
[[noreturn]] void EndCall(const std::string& farewell, const EndOptions& options = {});

}  // namespace klinkum
