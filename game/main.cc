// The program's entry: the command tail for start-up, then the game.
#include <string>

#include "door/door_globals.h"
#include "game/klinkum.h"

int main(int argc, char** argv) {
  std::string tail;
  for (int i = 1; i < argc; ++i) {
    if (i > 1) tail += ' ';
    tail += argv[i];
  }
  klinkum::Door.CommandTail = tail;
  klinkum::game::RunGame();
  return 0;
}
