#include "screen/error_trap.h"

#include <exception>
#include <map>

#include "platform/bios.h"
#include "platform/clock.h"
#include "platform/console.h"
#include "platform/errors.h"
#include "platform/failure.h"
#include "platform/files.h"
#include "platform/system.h"
#include "platform/text.h"
#include "screen/door_log.h"

namespace klinkum {

namespace {

const char* const kDefaultErrorFile = "PHAND.ERR";
std::string ErrorFile = kDefaultErrorFile;

void ClearLocalScreen() {
  ConsoleSetWindow(1, 25);
  ConsoleSetColor(15, 0);
  ConsoleClear();
  ConsoleSetWindow(1, 23);
}

}  // namespace

const std::string& ErrorFileName() { return ErrorFile; }

void SetErrorFileName(const std::string& name) { ErrorFile = name.empty() ? kDefaultErrorFile : name; }

void ShowErrorBanner(const std::string& message, bool beepFirst) {
  if (beepFirst) ConsoleBeep();
  ClearLocalScreen();
  if (!beepFirst) ConsoleBeep();
  DrawBigText("ERROR!", {.fill = "#", .row = 8, .column = 20, .attribute = MakeAttribute(31, 4)});
  ConsoleSetCursor(20, 20);
  ConsoleSetColor(28, 0);
  ConsoleWrite(message);
  ConsoleSetColor(15, 0);
}

void ReportError(int16_t error, int16_t location) {
  // The last resort: whatever fails from here on must not come back here,
  // and the program ends in any case. The log tells when it failed, not
  // when the pause was over.
  const std::string date = DateText();
  const std::string time = TimeText();
  LogCallError(error, location);
  try {
    ShowErrorBanner(ErrorText(error), false);
    ConsoleWrite("  Aborting.......\r\n");
  } catch (const RunTimeFailure&) {
  } catch (const std::exception&) {
  }
  // Logged before the pause: a BBS that kills the door meanwhile must not
  // lose the line.
  try {
    AppendToFile(ErrorFile, "Porthand: ERROR # " + NumberField(error) + " in Line" +
                                  NumberField(location) + " ON " + date + " AT " + time +
                                  "\r\n");
  } catch (const RunTimeFailure& failure) {
    LogFileFailure(ErrorFile, failure.error);
  } catch (const std::exception&) {
  }
  try {
    WaitSeconds(2);
  } catch (const RunTimeFailure&) {
  } catch (const std::exception&) {
  }
  EndProgram();
}

}  // namespace klinkum
