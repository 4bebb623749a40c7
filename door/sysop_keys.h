// The sysop's keys on the local keyboard: time and level, toggles, help
// bar, display, chat, shell and sending the caller back to the BBS.
#pragma once

#include "screen/screen_save.h"

/// Acts on Door.KeyCode, the local key of the current input pass. True when
/// the key is the sysop's Esc during a chat, which asks the chat to end.
bool SysopKeys();

/// Whether F5 opens a shell: in a LOCAL game, and in a call only with
/// /SHELL on the command line; never where the keyboard is the caller's.
bool SysopMayShell();

/// F10: chat with the caller until the sysop presses Esc.
void SysopChat();

/// F5: the sysop's shell; both screens come back as they were.
void SysopShell();

/// Draws rows 1..23 of `image` on both screens, one text run per colour run.
void RepaintScreen(const ScreenImage& image);
