#include "dropfiles/caller_record.h"

CallerRecord Caller;

void ResetCallerRecord() { Caller = CallerRecord{}; }
