// The program's entry: the command line for start-up, then the game.
#include "door/call.h"
#include "game/klinkum.h"
#include "game/league.h"

int main(int argc, char** argv) {
  // The league's commands run without a call.
  int code = klinkum::game::RunLeagueCommand(std::vector<std::string>(argv + 1, argv + argc));
  if (code >= 0) return code;
  klinkum::game::RunGame(klinkum::CommandLine(argc, argv), argc > 0 ? argv[0] : "");
  return 0;
}
