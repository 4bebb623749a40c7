// The rest of the operating system: version, environment, the sysop's shell
// and the end of the program.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace klinkum {

struct DosVersion {
  int16_t major = 5;
  int16_t minor = 0;
};

/// The operating-system version the door checks; Linux reports 5.0.
DosVersion GetDosVersion();

/// The environment variable's value, empty when unset.
std::string GetEnv(const std::string& name);

/// Runs $SHELL (else /bin/sh) interactively on the local terminal in its
/// normal mode, and returns when the sysop leaves it. The local terminal is
/// in raw mode again afterwards; the caller's line is left alone.
void RunShell();

/// Runs the program `argv[0]` (found on PATH when it names no directory)
/// with the arguments `argv`, no shell between, the environment with
/// `variable` set to `value` added, standard input from nowhere; waits for
/// it. Its exit code, or -1 when it could not be started or died of a
/// signal.
int RunProgram(const std::vector<std::string>& argv, const std::string& variable,
               const std::string& value);

/// Ends the program with `status` as its exit code after giving back what
/// the door holds: the serial port as found, the local terminal in its
/// normal mode with the cursor shown and colours reset. The in-memory form
/// throws ProgramEnded.
[[noreturn]] void EndProgram(int status = 0);

/// What the in-memory EndProgram throws: a catch-all on the way up lets it
/// pass.
struct ProgramEnded {};

/// A routine EndProgram runs first, once (nullptr: none): the door's log
/// notes an end that nothing else has logged.
void SetProgramEndHook(void (*hook)());

}  // namespace klinkum
