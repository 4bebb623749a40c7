// The door's log (FileStem + ".LOG" in the working directory, beside
// PHAND.ERR): one line when a call starts, one when it ends and how, and
// one for every start-up failure, so that a sysop finds what happened even
// where the local screen is drawn nowhere. PHAND.ERR keeps its own lines.
//
// A line: "MM-DD-YYYY HH:MM:SS Node n CALLER: what", CR LF. The caller's
// name loses its control bytes. Writing the log never ends a call.
#pragma once

#include <cstdint>
#include <string>

/// The log's file name; empty (the start) logs nothing.
void SetDoorLogName(const std::string& name);

/// The node the BBS named on the command line; it counts before the drop
/// file's (DORINFOx.DEF names nodes 1 to 9 only). 0: the drop file's.
void SetDoorLogNode(int node);

/// Whether a start-up failure is also told to the caller on the FOSSIL
/// line, which the BBS connected before the door opens it.
void TellCallerStartFailures(bool onFossilLine);

/// A detail for the start-up failure line, should one follow (a token of
/// the drop-file path whose variable is not set, ...).
void NoteStartDetail(const std::string& detail);

/// "call starts": the caller is known and the line is open.
void LogCallStart();

/// A line about the call under way (after "call starts").
void LogCallNote(const std::string& what);

/// How the call is ending, for the line EndCall writes ("game over, score
/// 57", "quit", "carrier lost", ...). The last note counts.
void NoteCallOutcome(const std::string& how);

/// "call ends: <outcome>"; before LogCallStart a start-up failure line.
/// Once per program: what comes after the first end line is not logged.
void LogCallEnd();

/// The error trap's line: the error's number, text and location.
void LogCallError(int16_t error, int16_t location);

/// A file of the door that could not be written (PHAND.ERR through a link,
/// a full disk): its name and the error. Also after the end line.
void LogFileFailure(const std::string& file, int16_t error);

/// A start-up failure the local screen alone would show.
void LogStartFailure(const std::string& what);

/// Back to the start (tests).
void ResetDoorLog();
