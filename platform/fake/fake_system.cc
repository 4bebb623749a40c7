// The fake operating system: a settable version, a private environment, a
// shell that only counts and runs the test's action, and a program end
// that throws ProgramEnded for the test to catch.
#include "platform/fake/fake_platform.h"
#include "platform/files.h"
#include "platform/local_screen.h"
#include "platform/program_end.h"
#include "platform/serial.h"
#include "platform/system.h"

namespace klinkum {

DosVersion GetDosVersion() { return {.major = System.DosMajor, .minor = System.DosMinor}; }

std::string GetEnv(const std::string& name) {
  auto found = System.Environment.find(name);
  return found == System.Environment.end() ? "" : found->second;
}

void RunShell() {
  System.ShellRuns++;
  if (System.ShellAction) System.ShellAction();
}

int RunProgram(const std::vector<std::string>& argv, const std::string& variable,
               const std::string& value) {
  System.ProgramsRun.push_back({argv, variable, value});
  return System.ProgramExitCode;
}

void EndProgram(int status) {
  RunProgramEndHook();
  // As the real end: the port goes back before the program leaves.
  ClosePort();
  System.Ends++;
  System.ExitStatus = status;
  throw ProgramEnded{};
}

void ResetFakePlatform() {
  Line = FakeLine{};
  Clock = FakeClock{};
  Keyboard = FakeKeyboard{};
  System = FakeSystem{};
  ResetLocalScreen();
  ResetFoundFileRecord();
}

}  // namespace klinkum
