// The call's one caller record, the kit's own: the kit's modules read and
// write it here, a door reads it through its Call (door/call.h), which
// hands it out. Not installed with the kit.
#pragma once

#include "dropfiles/caller_record.h"

namespace klinkum {

/// The caller record of the call, kept file-static by its module.
CallerRecord& TheCaller();

}  // namespace klinkum
