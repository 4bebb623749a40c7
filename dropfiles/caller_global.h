// The call's one caller record, the kit's own: the kit's modules read and
// write it here, a door reads it through its Call (door/call.h). Not
// installed with the kit.
#pragma once

#include "dropfiles/caller_record.h"

namespace klinkum {

extern CallerRecord Caller;

}  // namespace klinkum
