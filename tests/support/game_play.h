// Playing the game through the real program: waits for screen fields and
// answers the 25 force prompts, on the caller's screen or the local one.
#pragma once

#include <chrono>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "tests/support/door_process.h"

constexpr std::chrono::milliseconds kLongWait{30000};

/// The clock runs `speed` times as fast from the real now on.
std::vector<std::pair<std::string, std::string>> FastClock(int speed);

/// Waits until `row` shows `text` from `column` on (the caller's screen, or
/// the local one).
bool WaitForField(DoorProcess& door, int row, int column, const std::string& text, bool local,
                  std::chrono::milliseconds wait = kLongWait);

/// A number as the game shows it: a blank before it unless negative.
std::string Signed(int value);

/// The end of the throw's question.
inline const std::string kForcePrompt = "To Determine The Force Of This Throw: ";

/// A remote call from its colour prompt to the first force prompt: colour
/// on, past the title, no instructions.
void GoToForcePrompt(DoorProcess& door);

/// From the start to the colour prompt answered: the door is then at the
/// monthly check.
bool AnswerColourPrompt(DoorProcess& door);

/// From the title to the first force prompt answered with Q: the door is
/// then at the top-ten update.
bool QuitAtTheFirstThrow(DoorProcess& door);

/// The whole short game: colour, title, instructions, Q, the top ten, and
/// the door's exit with code 0.
bool PlayShortGame(DoorProcess& door);

/// Copies the files one game left (all but DOOR.SYS and DOOR.CFG, the
/// directories too) into the next game's directory (one harness, one
/// start), each with the time of its last write.
void CarryOver(const DoorProcess& from, const DoorProcess& to);

/// Answers 25 force prompts (43 and Enter, or what `answer` types for the
/// throw with `left` throws left) and waits for the last pass, which shows
/// the scores with "Left:" at 0 and asks nothing. Returns the game's score.
int PlayTwentyFiveThrows(DoorProcess& door, bool local,
                         const std::function<void(int left)>& answer = nullptr);
