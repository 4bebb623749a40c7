// A door of its own on the installed door kit: the body in hello.cc, the
// call started from the command line the BBS gave.
#include "hello.h"

int main(int argc, char** argv) {
  klinkum::DoorConfig config = hello::Config();
  config.commandLine = klinkum::CommandLine(argc, argv);
  config.program = argv[0];
  klinkum::RunDoor(config, hello::Door);
}
