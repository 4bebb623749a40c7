#include "door/caller_names.h"

#include "dropfiles/caller_record.h"
#include "platform/text.h"

void CleanCallerNames() {
  Caller.UserName = WithoutControlBytes(Caller.UserName).substr(0, kUserNameLimit);
  Caller.FirstName = WithoutControlBytes(Caller.FirstName).substr(0, kNamePartLimit);
  Caller.LastName = WithoutControlBytes(Caller.LastName).substr(0, kNamePartLimit);
  Caller.City = Caller.City.substr(0, kCityLimit);
  Caller.BbsName = Caller.BbsName.substr(0, kBbsNameLimit);
  Caller.SysopName = Caller.SysopName.substr(0, kSysopNameLimit);
}
