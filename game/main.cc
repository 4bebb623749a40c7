// The program's entry: the command line for start-up, then the game.
#include "door/call.h"
#include "game/klinkum.h"

int main(int argc, char** argv) {
  klinkum::game::RunGame(klinkum::CommandLine(argc, argv));
  return 0;
}
