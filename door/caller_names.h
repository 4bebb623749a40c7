// The caller's names as the door uses them.
//
// A name comes from the BBS's drop file and goes on to other callers: the
// play screen, the status line, the score file and both bulletins, which
// the BBS shows to everybody. Control bytes in it would move their cursor,
// clear their screen or ring their bell, so they are taken out once, at
// start-up, before anything uses the names; every printable byte of code
// page 437 stays as it was.
#pragma once

#include <cstddef>
#include <string>

namespace klinkum {

/// The longest full name a place of the plain bulletin holds on one line.
constexpr size_t kUserNameLimit = 42;
/// No part of a name is longer than the whole.
constexpr size_t kNamePartLimit = kUserNameLimit;
/// The play screen's "NAME, Calling From CITY" from column 4: 77 columns.
constexpr size_t kCityLimit = 77 - 15;
/// "BBS Presents The Klinkum Game" and "Loading BBS, Please Stand By!", centred.
constexpr size_t kBbsNameLimit = 80 - 26;
/// "Your Sysop Is NAME", centred.
constexpr size_t kSysopNameLimit = 80 - 14;

/// Takes the control bytes out of TheCaller().UserName, FirstName and LastName
/// and cuts each text the door shows (those names, City, BbsName,
/// SysopName) to the most its widest use shows: a drop file's huge field
/// costs the caller no megabytes.
void CleanCallerNames();

/// TheCaller().UserName in the capitalisation of names (NameCase), as a door
/// keeps it in its own files.
void NameCaseCallerName();

}  // namespace klinkum
