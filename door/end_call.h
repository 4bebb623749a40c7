// The end of the call: farewell, drop-file write-back, pending error line,
// port release, exit code 0.
#pragma once

#include <string>

/// "Y" (any case) shows the farewell; anything else ends silently. Never returns.
[[noreturn]] void EndCall(const std::string& farewell);
