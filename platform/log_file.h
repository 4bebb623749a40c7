// A log that several nodes append to at once and that never grows without
// bound.
//
// Each line goes out in one write(2) on a descriptor opened with O_APPEND,
// so lines of different processes never interleave. When the file has
// passed its bound after a write, it is renamed to NAME.1 (the one older
// generation, replacing the previous one) under an exclusive flock on the
// file itself; writers hold a shared flock while they write and open again
// when they find the name moved on meanwhile, so no line lands in a file
// that is already gone.
#pragma once

#include <cstdint>
#include <string>

struct LogAppendOptions {
  int64_t keepBytes = 256 * 1024;  // past this the file becomes NAME.1
};

/// Appends `line` (ended by the caller) to the log `name`, never through a
/// symbolic link, creating it (0666 less the umask) when missing. Never
/// raises: a log that cannot be written must not end a call. False when it
/// was not written; the line then goes to standard error (BBS software
/// keeps a door's standard error in its own log).
bool AppendLogLine(const std::string& name, const std::string& line,
                   const LogAppendOptions& options = {});
