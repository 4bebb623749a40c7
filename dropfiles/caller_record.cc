#include "dropfiles/caller_global.h"
#include "dropfiles/caller_record.h"

namespace klinkum {

CallerRecord Caller;

void ResetCallerRecord() { Caller = CallerRecord{}; }

}  // namespace klinkum
