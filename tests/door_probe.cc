// A door built on the door kit alone: it asks the caller one question,
// repeats the answer, pauses for Enter and hands the call back. The
// process tests and the benchmark start it as a BBS starts a door. The
// answer "throw" makes the door's own code fail, as a door's bug would.
#include <stdexcept>
#include <string>

#include "door/call.h"

using namespace klinkum;

int main(int argc, char** argv) {
  RunDoor({.name = "Door Probe", .version = " V 1.0", .fileStem = "Probe", .commandLine = CommandLine(argc, argv)},
          [](Call& call) {
            // No length limit and no answer time-out, so that a benchmark may
            // type and erase for as long as it likes.
            const std::string name = call.Ask("Your name? ", {.echoFg = kLightGreen}).text;
            if (name == "throw") throw std::runtime_error("the caller asked for it");
            call.Print("Hello, " + name + "!", {.fg = kYellow, .newLine = true});
            call.PressEnter();
          });
}
