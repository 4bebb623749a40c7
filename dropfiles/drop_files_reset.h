// The drop-file layer as it starts, on the in-memory platform: the reset its
// tests begin from. Test code only.
#pragma once

#include "dropfiles/caller_record.h"
#include "platform/fake/fake_platform.h"

namespace klinkum {

/// The caller record and the in-memory platform as at start.
inline void ResetDropFiles() {
  ResetCallerRecord();
  ResetFakePlatform();
}

}  // namespace klinkum
