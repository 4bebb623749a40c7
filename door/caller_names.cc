/*
 * Rewrites names in the shared caller record in place; a board or sysop name within its limit
 * passes through substr whole.
 */
#include "door/caller_names.h"

#include "dropfiles/caller_global.h"
#include "dropfiles/caller_record.h"
#include "platform/text.h"
#include "screen/name_case.h"

namespace klinkum {

void CleanCallerNames() {
  CleanNameFields(TheCaller());
  TheCaller().BbsName = TheCaller().BbsName.substr(0, kBbsNameLimit);
  TheCaller().SysopName = TheCaller().SysopName.substr(0, kSysopNameLimit);
}

void NameCaseCallerName() { NameCase(TheCaller().UserName); }

}  // namespace klinkum
