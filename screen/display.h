// The door's output routines (module DISPLAY): text with colour-code
// markup to the caller and to the local screen, line breaks, clearing.
//
// Each keeps the door's record of the caller's cursor (Door.CursorRow 1..23,
// Door.CursorCol 1..80). A colour caller gets the coloured form with ANSI
// sequences, others the plain form; the local screen gets the same stream.
#pragma once

#include <cstdint>
#include <string>

/// Shows `text` on both screens. Arguments in order: foreground 0..15,
/// background 0..7, blink, beep (bell to the caller only), row and column
/// (0 = where the cursor is), new line (one break after), centre (exactly 1),
/// case (1 upper, -1 lower; stored back into `text`), codes (expand markup).
void PrintText(std::string& text, int16_t fg, int16_t bg, int16_t blink, int16_t beep,
               int16_t row, int16_t column, int16_t newLine, int16_t centre,
               int16_t caseConversion, int16_t codes);
/// The same for a text the caller does not need back.
void PrintText(const std::string& text, int16_t fg, int16_t bg, int16_t blink, int16_t beep,
               int16_t row, int16_t column, int16_t newLine, int16_t centre,
               int16_t caseConversion, int16_t codes);

/// The two halves of the ANSI colour sequence for fg on bg
/// (ESC "[1;37;" and "40m" whatever the inputs when the caller has no colour).
void BuildAnsiColor(int16_t fg, int16_t bg, std::string& fgPart, std::string& bgPart);

/// `count` line breaks on both screens (nothing when count < 1).
void NewLines(int16_t count);

/// Clears both screens to background `colour` reduced to 0..7 (stored back).
void ClearScreen(int16_t& colour);
void ClearScreen(int16_t&& colour);
