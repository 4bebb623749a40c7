// What the clock's input wait and the program end need from the line:
// the descriptor to poll and what a poll of it found, whether bytes
// already wait in the line's buffer,
// and whether SIGHUP or SIGTERM arrived (both mean the caller is gone) with
// a descriptor that shows it to a poll.
#pragma once

/// The descriptor the caller's bytes arrive on; -1 when no port is open or
/// the line is known to be gone.
int LineFd();

/// What a wait's poll of LineFd() found: a hang-up ends the line, and with
/// `lookedForInput` (it asked for POLLIN) ReadChar takes the answer as its
/// own look, reading at once when bytes came and looking no more until the
/// next wait when none did.
void NoteLineLook(short revents, bool lookedForInput);

/// True when ReadChar has buffered bytes to hand out without reading.
bool LineInputWaiting();

/// True once SIGHUP or SIGTERM arrived.
bool HangupSignalled();

/// Becomes readable when SIGHUP or SIGTERM arrives, so that a wait which
/// polls it cannot miss one that comes just before the wait; -1 if none.
/// The waiter may read it empty.
int HangupWakeFd();

/// Installs the SIGHUP/SIGTERM flag, ignores SIGPIPE and arranges that
/// any end of the program gives the line and the local terminal back: exit,
/// an uncaught exception, and the signals that would end it at once
/// (SIGINT, SIGQUIT, SIGABRT and the faults). Idempotent.
void InstallLineGuards();

/// The descriptors FOSSIL mode uses (standard input and output unless a
/// test hands it others).
void UseFossilFds(int input, int output);
