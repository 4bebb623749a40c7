// The in-memory keyboard and speaker; the screen is drawn nowhere, tests
// read it cell by cell.
#include "platform/console.h"
#include "platform/fake/fake_platform.h"
#include "platform/local_screen.h"

void ResetFakeKeyboard() { Keyboard = FakeKeyboard{}; }

void AttachLocalTerminal(bool) {}

void SetLocalCharacterSet(CharacterSet set) { Keyboard.DrawnIn = set; }

std::string ReadLocalKey() {
  if (Keyboard.Keys.empty()) return "";
  std::string key = Keyboard.Keys.front();
  Keyboard.Keys.pop_front();
  return key;
}

void ConsoleBeep() { ++Keyboard.Beeps; }

void RenderLocalScreen() {}

void DrawLocalTerminal() {}
