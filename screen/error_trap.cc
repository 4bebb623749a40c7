#include "screen/error_trap.h"

#include <exception>
#include <map>

#include "platform/bios.h"
#include "platform/clock.h"
#include "platform/console.h"
#include "platform/failure.h"
#include "platform/files.h"
#include "platform/system.h"
#include "screen/door_log.h"

namespace {

// Number fields of the log: a blank (or the minus sign), digits, a blank.
std::string NumberField(int value) {
  return (value >= 0 ? " " : "") + std::to_string(value) + " ";
}

void ClearLocalScreen() {
  ConsoleSetWindow(1, 25);
  ConsoleSetColor(15, 0);
  ConsoleClear();
  ConsoleSetWindow(1, 23);
}

}  // namespace

std::string ErrorText(int16_t error) {
  static const std::map<int16_t, const char*> kTexts = {
      {1, "NEXT without FOR"},
      {2, "Syntax error"},
      {3, "RETURN without GOSUB"},
      {4, "Out of DATA"},
      {5, "Illegal Function Call"},
      {6, "Overflow"},
      {7, "Out of Memory"},
      {9, "Subscript out of range"},
      {10, "Duplicate Definition"},
      {11, "Division by Zero"},
      {13, "Type mismatch"},
      {14, "Out of String Space"},
      {24, "Device Timeout"},
      {26, "FOR without NEXT"},
      {29, "WHILE without WEND"},
      {30, "WEND without WHILE"},
      {50, "FIELD overflow"},
      {52, "Bad File Number"},
      {53, "File not found"},
      {54, "Bad File Mode"},
      {55, "File already OPEN"},
      {57, "Device I/O Error"},
      {58, "File Already Exists"},
      {61, "Disk Full"},
      {62, "Input Past End"},
      {63, "Bad record number"},
      {64, "Bad file name"},
      {68, "Device unavailable"},
      {70, "Permission denied"},
      {75, "Path/File access error"},
      {76, "Path not found"},
  };
  auto found = kTexts.find(error);
  return found == kTexts.end() ? "Undefined error" : found->second;
}

void ShowErrorBanner(const std::string& message, bool beepFirst) {
  if (beepFirst) ConsoleBeep();
  ClearLocalScreen();
  if (!beepFirst) ConsoleBeep();
  int16_t attribute = 0;
  MakeAttribute(31, 4, attribute);
  DrawBigText("ERROR!", "#", 8, 20, attribute);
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
    WaitSeconds(2);
  } catch (const RunTimeFailure&) {
  } catch (const std::exception&) {
  }
  try {
    AppendToFile("PHAND.ERR", "Porthand: ERROR # " + NumberField(error) + " in Line" +
                                  NumberField(location) + " ON " + date + " AT " + time +
                                  "\r\n");
  } catch (const RunTimeFailure&) {
  } catch (const std::exception&) {
  }
  EndProgram();
}
