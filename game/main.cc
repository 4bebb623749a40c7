// The program's entry: the command line for start-up, then the game.
#include "door/call.h"
#include "game/klinkum.h"
#include "game/league.h"
#include "game/sysop_tools.h"

int main(int argc, char** argv) {
  // The league's and the sysop's commands run without a call.
  const std::vector<std::string> arguments(argv + 1, argv + argc);
  int code = klinkum::game::RunSysopCommand(arguments);
  if (code < 0) code = klinkum::game::RunLeagueCommand(arguments);
  if (code >= 0) return code;
  klinkum::game::RunGame(klinkum::CommandLine(argc, argv), argc > 0 ? argv[0] : "");
  return 0;
}
