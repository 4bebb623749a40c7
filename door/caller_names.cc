#include "door/caller_names.h"

#include "dropfiles/caller_record.h"
#include "platform/text.h"

void CleanCallerNames() {
  Caller.UserName = WithoutControlBytes(Caller.UserName).substr(0, kUserNameLimit);
  Caller.FirstName = WithoutControlBytes(Caller.FirstName);
  Caller.LastName = WithoutControlBytes(Caller.LastName);
}
