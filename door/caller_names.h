// The caller's names and the board's as the door shows them: the names
// from the drop file (dropfiles/name_fields.h) and the board's and sysop's
// names, which the configuration may give, each cut to its room.
#pragma once

#include <cstddef>
#include <string>

#include "dropfiles/name_fields.h"

namespace klinkum {

/// "BBS Presents The Klinkum Game" and "Loading BBS, Please Stand By!", centred.
constexpr size_t kBbsNameLimit = 80 - 26;
/// "Your Sysop Is NAME", centred.
constexpr size_t kSysopNameLimit = 80 - 14;

/// The caller's names cleaned (CleanNameFields) and BbsName and SysopName
/// cut to their room, once at start-up, before anything shows them.
void CleanCallerNames();

/// TheCaller().UserName in the capitalisation of names (NameCase), as a door
/// keeps it in its own files.
void NameCaseCallerName();

}  // namespace klinkum
