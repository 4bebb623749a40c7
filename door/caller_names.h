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

/// The longest full name a place of the plain bulletin holds on one line.
constexpr size_t kUserNameLimit = 42;

/// Takes the control bytes out of Caller.UserName, FirstName and LastName
/// and cuts UserName to kUserNameLimit.
void CleanCallerNames();
