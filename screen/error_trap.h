// The failure handling of last resort: the ERROR! screen, the error log
// "PHAND.ERR", and the end of the program without write-back.
#pragma once

#include <cstdint>
#include <string>

#include "platform/errors.h"  // ErrorText, which the banner shows

namespace klinkum {

/// The error banner on the local screen only: clear and beep (beep, then
/// clear when `beepFirst`), big blinking "ERROR!" of "#" at row 8, column
/// 20, and `message` at row 20, column 20 in blinking light red.
void ShowErrorBanner(const std::string& message, bool beepFirst);

/// Shows the ERROR! screen, appends the log line to the error file and ends
/// the program. Sends nothing to the caller.
[[noreturn]] void ReportError(int16_t error, int16_t location);

/// The error file's name, "PHAND.ERR" unless the door names its own.
const std::string& ErrorFileName();
void SetErrorFileName(const std::string& name);

}  // namespace klinkum
