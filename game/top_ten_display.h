// Showing the month's plain top-ten bulletin to the caller.
#pragma once

#include <string>

#include "door/call.h"

namespace klinkum::game {

/// Clears the screen, shows the bulletin's 14 lines in their colours and
/// waits for Enter. Every caller passes "N".
void ShowTopTen(const Call& call, const std::string& ask);

}  // namespace klinkum::game
