#include "dropfiles/caller_record.h"

#include "dropfiles/formats.h"

namespace klinkum {

CallerRecord Caller;

void ResetCallerRecord() {
  Caller = CallerRecord{};
  for (const DropFileFormat& format : DropFileFormats())
    if (format.forget != nullptr) format.forget();
}

}  // namespace klinkum
