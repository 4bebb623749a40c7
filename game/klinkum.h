// The game (module KLINKUM): a whole call from colour prompt to farewell.
#pragma once

/// The game's spine. Ends the call through EndCall; never returns normally.
void RunGame();

#include <string>
#include <vector>

/// The title screen's six logo lines, 59 characters each.
std::vector<std::string> TitleLogo();

/// The instructions box, twenty lines as they are centred on the screen.
std::vector<std::string> InstructionsBox();
