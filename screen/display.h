// The door's output routines: text with colour-code markup to the caller
// and to the local screen, line breaks, clearing, cursor placement.
//
// Every routine here moves the output sink's record of the caller's cursor
// as the caller's cursor moves. A colour caller gets the coloured form with ANSI sequences, others the
// plain form; the local screen gets the same stream.
#pragma once

#include <cstdint>
#include <string>

#include "screen/color_codes.h"  // AnsiParts
#include "screen/colours.h"
#include "screen/output_sink.h"  // the cursor record

namespace klinkum {

struct PrintOptions {
  int16_t fg = kBrightWhite;  // 0..15
  int16_t bg = kBlack;        // 0..7
  bool blink = false;         // the whole text blinks
  bool beep = false;          // a bell after it, to the caller only
  int16_t row = 0;            // 0: the cursor's row
  int16_t column = 0;         // 0: the cursor's column
  bool newLine = false;       // one line break after the text
  bool centre = false;        // centred on the 80-column row
  bool codes = false;         // expand colour-code markup; off, the text shows as written
};

/// Shows `text` on both screens.
void PrintText(const std::string& text, const PrintOptions& options = {});

/// Shows bytes that carry their own colours and moves (a line of an ANSI
/// file) on both screens where the cursor is, then a line break.
void PrintLineAsIs(const std::string& bytes);

// The colour is only in the sequence the caller is sent.
struct PlaceOptions {
  int16_t fg = kBrightWhite;
  int16_t bg = kBlack;
};

/// Puts the caller's cursor at (row, column), 0 keeping the current one,
/// and the local cursor with it, printing nothing.
void PlaceCursor(int16_t row, int16_t column, const PlaceOptions& options = {});

/// The two halves of the ANSI colour sequence for fg on bg
/// (ESC "[1;37;" and "40m" whatever the inputs when the caller has no colour).
AnsiParts BuildAnsiColor(int16_t fg, int16_t bg);

/// `count` line breaks on both screens (nothing when count < 1).
void NewLines(int16_t count);

/// Clears both screens to `background` reduced to 0..7; returns the reduced
/// colour.
int16_t ClearScreen(int16_t background = kBlack);

/// Back to the state at program start (tests start from here).
void ResetDisplay();

}  // namespace klinkum
