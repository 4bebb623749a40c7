// The caller's names as the drop file gave them, made fit to show.
//
// A name comes from the BBS's drop file and goes on to other callers: the
// play screen, the status line, the score file and both bulletins, which
// the BBS shows to everybody. Control bytes in it would move their cursor,
// clear their screen or ring their bell, so they are taken out once, at
// start-up, before anything uses the names; every printable byte of code
// page 437 stays as it was.
#pragma once

#include <cstddef>

#include "dropfiles/caller_record.h"

namespace klinkum {

/// The longest full name a place of the plain bulletin holds on one line.
constexpr size_t kUserNameLimit = 42;
/// No part of a name is longer than the whole.
constexpr size_t kNamePartLimit = kUserNameLimit;
/// The play screen's "NAME, Calling From CITY" from column 4: 77 columns.
constexpr size_t kCityLimit = 77 - 15;

/// Takes the control bytes out of the record's UserName, FirstName and
/// LastName and cuts them and City to the most their widest use shows: a
/// drop file's huge field costs the caller no megabytes.
void CleanNameFields(CallerRecord& record);

/// A record without a first name takes UserName's first word, when it has
/// more than one.
void FirstNameFromUserName(CallerRecord& record);

}  // namespace klinkum
