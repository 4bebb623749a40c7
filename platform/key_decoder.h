// Turns what a terminal in raw mode sends for the keys into the PC key forms
// of ReadLocalKey.
//
// Bytes go in as they come; an escape sequence or a UTF-8 character that is
// not complete yet waits in `pending`. A terminal sends a key's sequence in
// one go, so when nothing more has come for a moment the caller says so
// (`idle`): a lone Esc is then the Esc key, and a cut sequence is dropped.
// Sequences of keys the door does not use are swallowed whole, never typed
// as text. Modifiers on a known key give the plain key.
#pragma once

#include <string>
#include <vector>

namespace klinkum {

/// Appends `bytes` to `pending` and returns the keys now complete, in order,
/// each as ReadLocalKey gives it.
std::vector<std::string> DecodeKeys(std::string& pending, const std::string& bytes, bool idle);

}  // namespace klinkum
