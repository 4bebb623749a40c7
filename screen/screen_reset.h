// The screen layer as it starts, on the in-memory platform: the reset its
// tests begin from. Test code only.
#pragma once

#include "dropfiles/drop_files_reset.h"
#include "screen/display.h"
#include "screen/door_log.h"
#include "screen/error_trap.h"
#include "screen/status_line.h"

namespace klinkum {

/// The caller record, the cursor record, the status line, the log and the
/// in-memory platform as at start.
inline void ResetScreenLayer() {
  ResetDropFiles();
  ResetStatusLine();
  ResetDisplay();
  ResetDoorLog();
  SetErrorFileName("");
}

}  // namespace klinkum
