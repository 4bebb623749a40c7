// The door's one input routine, the press-ENTER pause and key codes.
#pragma once

#include <cstdint>
#include <string>

/// Prompts and reads an answer from the caller and the local keyboard at
/// once into Door.InputAnswer ("-1" after the time-out). Arguments: maximum
/// length (0 none), time-out in seconds (0 none), echo colours, end at
/// maximum (1 finish at the limit, 0 refuse with a bell), prompt with its
/// colours and row, column (0 = current), echo (1 on).
void AskInput(int16_t maxLength, int32_t timeout, int16_t echoFg, int16_t echoBg,
              int16_t endAtMax, const std::string& prompt, int16_t promptFg,
              int16_t promptBg, int16_t row, int16_t column, int16_t echo);

/// Shows the press-ENTER prompt and waits for Enter.
void PressEnter();

/// Door.KeyCode for a key text: a character's code, or scan code x 256 for
/// NUL + scan code.
void KeyCodeOf(const std::string& key);
