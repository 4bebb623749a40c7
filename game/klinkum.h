// The game: a whole call from colour prompt to farewell.
//
// RunGame starts the call with the door's identity; PlayGame then
// owns the call: colour prompt, monthly check, title, instructions, score
// lookup, the throws, the top ten and the farewell, ending in EndCall.
#pragma once

#include <string>
#include <vector>

#include "door/call.h"

namespace klinkum::game {

/// The game's spine: starts the call with the game's identity and the
/// command line (`program`: argv[0], for --help). Ends the call through
/// EndCall, or through the kit's error road; never returns normally.
void RunGame(const std::string& commandLine, const std::string& program = "");

/// Everything after start-up, from the first screen to EndCall, under the
/// game's error handler. Never returns normally.
void PlayGame(Call& call);

/// The title screen's six logo lines, 59 characters each.
std::vector<std::string> TitleLogo();

/// The instructions box, twenty lines as they are centred on the screen.
std::vector<std::string> InstructionsBox();

}  // namespace klinkum::game
