// A door of its own on the installed door kit: it greets the caller by
// name, asks one question, shows the time left and hands the call back.
#include <klinkum/door.h>

#include <string>

int main(int argc, char** argv) {
  klinkum::RunDoor(
      {.name = "Hello Door", .version = " V 1.0", .fileStem = "Hello", .commandLine = klinkum::CommandLine(argc, argv)},
      [](klinkum::Call& call) {
        call.Print("Hello, " + call.Record().FirstName + "!", {.fg = klinkum::kYellow, .newLine = true});
        const std::string colour = call.Ask("Your favourite colour? ", {.maxLength = 20, .echoFg = klinkum::kLightGreen});
        call.Print(colour + " it is.", {.fg = klinkum::kLightCyan, .newLine = true});
        call.Print("You have " + std::to_string(call.MinutesLeft()) + " minutes left.",
                   {.fg = klinkum::kBrightWhite, .newLine = true});
        call.PressEnter();
      });
}
