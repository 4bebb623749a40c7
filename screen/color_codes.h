// Colour-code markup, expanded as pure text.
//
// A code is a marker character ("@" "^" "|" "{" "}" "~" and the grave
// accent), optionally after a "*" (dark colour) and/or "%" (blinking)
// prefix, then the coloured stretch, then the same marker again. The
// expansion scans left to right for a marker that has a later partner,
// replaces the pair with ANSI colour sequences (the stretch in the marker's
// colour, the rest in the base colour again) and goes on after the
// opening, so codes inside a stretch or after it are found next. A marker
// without a later partner is ordinary text.
//
// The plain form is exactly what stays visible of the coloured form: the
// text less the prefixes and markers that a complete code consumed. It is
// what a caller without colour sees and what the cursor advances by.
#pragma once

#include <cstdint>
#include <string>

namespace klinkum {

/// The two halves of an ANSI colour sequence: ESC "[" with the attribute and
/// foreground ("1;31;"), then the background ("40m").
struct AnsiParts {
  std::string fg;
  std::string bg;
};

/// The parts for fg on bg, from the colour table alone (fg outside 0..15 is
/// bright white, bg outside 0..7 black).
AnsiParts AnsiColorParts(int16_t fg, int16_t bg);

/// The colour sequence for fg on bg, made blinking when `blink` is nonzero:
/// a bright colour keeps its sequence and adds a copy whose "1" became "5"
/// (so the bold survives), a dark one has its "0" replaced by "5".
std::string AnsiColorSequence(int16_t fg, int16_t bg, bool blink);

struct TextForms {
  std::string Coloured;  // base colour sequence, text, expanded codes
  std::string Plain;     // the visible characters of Coloured
};

struct ColorCodeOptions {
  int16_t fg = 15;      // base colour
  int16_t bg = 0;
  bool blink = false;
  bool codes = false;   // expand the markup; off, the text stays as written
};

/// Both forms of `text` in the base colour.
TextForms ExpandColorCodes(const std::string& text, const ColorCodeOptions& options);

/// `text` without its ANSI sequences (ESC "[", the parameters, the final
/// byte): what a caller without ANSI can be shown of an ANSI text.
std::string WithoutAnsiSequences(const std::string& text);

}  // namespace klinkum
