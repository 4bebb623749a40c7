// The sysop's terminal. Until one is attached the screen is drawn nowhere
// and no key comes.
#include "platform/console.h"
#include "platform/local_screen.h"

void AttachLocalTerminal(bool) {}

void RenderLocalScreen() {}

std::string ReadLocalKey() { return ""; }

void ConsoleBeep() {}
