// The door's one input routine, the press-ENTER pause and key codes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "screen/colours.h"

namespace klinkum {

/// The longest answer: far beyond typing, short of what a flood could grow
/// to. Keys beyond it are dropped with one bell.
constexpr size_t kMaxAnswerLength = 100000;

struct AskOptions {
  int16_t maxLength = 0;          // characters, wrapped rows included; 0: no limit
  int32_t timeout = 0;            // seconds until the answer "-1"; 0: none
  int16_t echoFg = kBrightWhite;  // colours of what the caller types
  int16_t echoBg = kBlack;
  bool endAtMax = false;          // the maximum finishes the answer instead of refusing keys
  int16_t promptFg = kBrightWhite;
  int16_t promptBg = kBlack;
  int16_t row = 0;                // of the prompt; 0: the cursor's
  int16_t column = 0;
  bool echo = true;               // typed characters are shown
  bool newLine = true;            // a line break after the answer
};

/// Prompts (colour codes expanded) and reads an answer from the caller and
/// the local keyboard at once. Returns the typed text without the Enter,
/// "-1" after the time-out, or one ESC when the sysop left the chat.
/// Backspace and DEL erase; the caller's cursor and function keys are
/// swallowed; other control keys are ignored.
std::string AskInput(const std::string& prompt, const AskOptions& options = {});

/// What the caller typed, or that the time-out came first (`text` empty).
struct Answer {
  std::string text;
  bool timedOut = false;
};

/// AskInput's answer as a value that tells a time-out from anything typed.
Answer AskAnswer(const std::string& prompt, const AskOptions& options = {});

struct KeyOptions {
  int32_t timeout = 0;  // seconds until no key; 0: none (the idle limit still ends the call)
};

/// Waits for one key of the caller's or the sysop's, shown nowhere: its
/// byte, or none after the time-out. The sysop's function keys do their
/// work and are not returned; the time limits are kept meanwhile.
std::optional<char> ReadKey(const KeyOptions& options = {});

/// Shows the press-ENTER prompt and waits for Enter.
void PressEnter();

/// Drops what the caller typed ahead: the next answer starts fresh.
void DiscardTypeAhead();

/// Back to the state at program start (tests start from here).
void ResetAskInput();

/// The code of a key text: a character's code, or scan code x 256 for
/// NUL + scan code; 0 for no key.
int16_t KeyCodeOf(const std::string& key);

}  // namespace klinkum
