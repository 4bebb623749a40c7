// The rest of Windows: environment, the sysop's shell, the end.
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/console_win.h"
#include "platform/errors.h"
#include "platform/failure.h"
#include "platform/program_end.h"
#include "platform/serial.h"
#include "platform/serial_win.h"
#include "platform/system.h"

namespace klinkum {

DosVersion GetDosVersion() { return {.major = 5, .minor = 0}; }

std::string GetEnv(const std::string& name) {
  const char* value = std::getenv(name.c_str());
  return value ? value : "";
}

void RunShell() {
  // Only the sysop's own console may get a shell, never the caller's line.
  if (LocalKeyboardHandle() == nullptr) return;
  std::string shell = GetEnv("COMSPEC");
  if (shell.empty()) shell = "cmd.exe";
  std::string commandLine = "\"" + shell + "\"";
  STARTUPINFOA start = {};
  start.cb = sizeof start;
  PROCESS_INFORMATION child = {};
  SuspendLocalTerminal();
  std::fflush(nullptr);
  // Not inherited: the caller's line stays out of the shell's reach.
  BOOL started = CreateProcessA(shell.c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0,
                                nullptr, nullptr, &start, &child);
  if (started) {
    // The BBS ending the door ends the shell first, so that the drop file
    // can still be written back.
    HANDLE watched[2] = {child.hProcess, static_cast<HANDLE>(HangupSignalEvent())};
    if (WaitForMultipleObjects(2, watched, FALSE, INFINITE) != WAIT_OBJECT_0) {
      TerminateProcess(child.hProcess, 1);
      WaitForSingleObject(child.hProcess, INFINITE);
    }
    CloseHandle(child.hThread);
    CloseHandle(child.hProcess);
  }
  ResumeLocalTerminal();
  if (!started) RaiseFailure(Error::kFileNotFound);
}

int RunProgram(const std::vector<std::string>&, const std::string&, const std::string&) {
  // A build without a league runs no programs for it.
  return -1;
}

void EndProgram(int status) {
  RunProgramEndHook();
  ClosePort();
  RestoreLocalTerminal();
  std::fflush(nullptr);
  std::exit(status);
}

}  // namespace klinkum
