// The game (module KLINKUM): a whole call from colour prompt to farewell.
#pragma once

/// The game's spine. Ends the call through EndCall; never returns normally.
void RunGame();
