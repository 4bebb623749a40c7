#include "door/caller_names.h"

#include "dropfiles/caller_global.h"
#include "dropfiles/caller_record.h"
#include "platform/text.h"
#include "screen/name_case.h"

namespace klinkum {

void CleanCallerNames() {
  TheCaller().UserName = WithoutControlBytes(TheCaller().UserName).substr(0, kUserNameLimit);
  TheCaller().FirstName = WithoutControlBytes(TheCaller().FirstName).substr(0, kNamePartLimit);
  TheCaller().LastName = WithoutControlBytes(TheCaller().LastName).substr(0, kNamePartLimit);
  TheCaller().City = TheCaller().City.substr(0, kCityLimit);
  TheCaller().BbsName = TheCaller().BbsName.substr(0, kBbsNameLimit);
  TheCaller().SysopName = TheCaller().SysopName.substr(0, kSysopNameLimit);
}

void NameCaseCallerName() { NameCase(TheCaller().UserName); }

}  // namespace klinkum
