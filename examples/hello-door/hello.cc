/*
 * Holds one short conversation through the Call it is given; Config supplies the fixed settings
 * that the door is run with.
 */
#include "hello.h"

#include <string>

namespace hello {

klinkum::DoorConfig Config() {
  return {.name = "Hello Door", .version = " V 1.0", .fileStem = "Hello", .idleLimit = 120};
}

void Door(klinkum::Call& call) {
  call.Clear();
  call.Print("Hello, " + call.Record().FirstName + "!", {.fg = klinkum::kYellow, .newLine = true});
  const klinkum::Answer colour =
      call.Ask("Your favourite colour? ", {.maxLength = 20, .timeout = 60, .echoFg = klinkum::kLightGreen});
  // An unanswered question ends the call without the farewell.
  if (colour.timedOut) call.End(klinkum::Ending::kSilent);
  call.Print(colour.text + " it is.", {.fg = klinkum::kLightCyan, .newLine = true});
  call.Log("favourite colour: " + colour.text);
  // The choice comes back as a capital, so a typed "y" draws the box too.
  if (call.AskChoice("Draw the box (Y/N)? ", "YN") == 'Y') {
    call.DrawBox({"You have " + std::to_string(call.MinutesLeft()) + " minutes left."},
                 {.row = 10, .column = 20, .fg = klinkum::kLightMagenta});
  }
  call.PressEnter();
}

}  // namespace hello
