// The sysop's terminal as the rest of the POSIX platform sees it: the input
// wait polls its keyboard, the shell hands it over for a while, the end of
// the program gives it back as it was found.
#pragma once

/// The local keyboard's descriptor, -1 when there is no local terminal.
int LocalKeyboardFd();

/// What the input wait's poll found on the keyboard: until the next wait,
/// ReadLocalKey looks no more when it found nothing.
void NoteLocalKeyboardLook(short revents);

/// Readable after the terminal's window changed size (SIGWINCH); the next
/// DrawLocalTerminal empties it and draws the screen afresh. -1 when there
/// is no local terminal.
int LocalResizeFd();

/// True when a key has been read from the terminal but not yet taken by
/// ReadLocalKey (the descriptor may then show nothing to read).
bool LocalKeyWaiting();

/// Normal mode, cursor shown, colours reset, screen cleared: for the shell.
void SuspendLocalTerminal();

/// Raw mode again and the whole screen drawn anew.
void ResumeLocalTerminal();

/// Gives the terminal back as found (settings, cursor, colours) and draws no
/// more. Idempotent; uses only async-signal-safe calls.
void RestoreLocalTerminal();

/// Gives the terminal back as found without drawing on it any more: it
/// turned out to be the caller's line. Nothing has been drawn on it before
/// the door's first wait.
void ReleaseLocalTerminal();

/// Uses the given descriptors as the local terminal (tests attach a
/// pseudo-terminal). Does nothing unless `in` is a terminal.
void AttachLocalTerminalFds(int in, int out);
