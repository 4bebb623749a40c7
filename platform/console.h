// The sysop's console: the local screen and the local keyboard.
//
// The local screen is a virtual 80 x 25 text screen of cells (a code page 437
// character and a PC attribute byte: bits 0-3 foreground, 4-6 background,
// 7 blink) with a cursor, a scrolling window (rows 1..23, or 1..25 while the
// bottom rows are drawn) and a current colour. ConsoleWrite interprets the
// byte stream the door sends: ESC[r;cf / ESC[r;cH, ESC[...m (0, 1, 5,
// 30-37, 40-47), ESC[2J, ESC[0K / ESC[K, CR, LF, BS, BEL, FF. When the door
// has a local terminal the screen is drawn there (only what changed, CP437
// shown as UTF-8, or in the set a local game's sysop chose); otherwise it is
// kept and drawn nowhere.
//
// Rows and columns count from 1.
#pragma once

#include <cstdint>
#include <string>

#include "platform/charset.h"

/// Chooses the sysop's terminal: with true, the program's own terminal when
/// standard input and output are one; with false (the caller is on standard
/// input and output) none, and a terminal chosen before is given back as
/// found without drawing more. Without a terminal the screen is kept, drawn
/// nowhere, and no local key ever comes. The first drawing comes at the
/// door's first wait.
void AttachLocalTerminal(bool useProgramTerminal);

/// The set the local terminal is drawn in from now on (UTF-8 until set): a
/// local game's sysop is its caller. Cells of the control range, which
/// only UTF-8 can show, are drawn as "?" in the others.
void SetLocalCharacterSet(CharacterSet set);

/// Teletype output with ANSI interpretation at the cursor, in the window.
void ConsoleWrite(const std::string& bytes);

void ConsoleSetCursor(int16_t row, int16_t col);
int16_t ConsoleCursorRow();
int16_t ConsoleCursorCol();
void ConsoleShowCursor(bool visible);

/// The scrolling window: LF on its last row scrolls rows top..bottom.
void ConsoleSetWindow(int16_t top, int16_t bottom);

/// The current colour for teletype output and clearing; fg 16..31 blinks.
void ConsoleSetColor(int16_t fg, int16_t bg);

/// Clears the window in the current colour and homes the cursor to its top.
void ConsoleClear();

/// Direct cell access (no cursor movement, no window).
void ConsolePutCell(int16_t row, int16_t col, uint8_t character, uint8_t attribute);
/// Character in the low byte, attribute in the high byte.
uint16_t ConsoleCell(int16_t row, int16_t col);

/// The local speaker: a BEL on the local terminal.
void ConsoleBeep();

/// One key from the local keyboard without waiting: empty when none, one
/// character, or NUL followed by the scan code of an extended key (F1..F10
/// 3Bh..44h, Up 48h, Down 50h, Left 4Bh, Right 4Dh, Home 47h, Alt-X 2Dh,
/// Alt-N 31h). Enter is 13, Backspace 8, a lone Esc 27.
std::string ReadLocalKey();
