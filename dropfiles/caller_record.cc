/*
 * Holds the one caller record behind TheCaller() and empties it between tests.
 */
#include "dropfiles/caller_global.h"
#include "dropfiles/caller_record.h"

namespace klinkum {

namespace {

CallerRecord Record;

}  // namespace

CallerRecord& TheCaller() { return Record; }

// Assigns into the same object, so references taken from TheCaller() stay valid.
void ResetCallerRecord() { Record = CallerRecord{}; }

}  // namespace klinkum
