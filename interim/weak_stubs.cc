// Placeholders so that every target links while modules are being written.
// A real definition anywhere replaces its placeholder; this file goes away
// once every module is in.
#include <cstdio>
#include <cstdlib>

#include "door/ask_input.h"
#include "door/end_call.h"
#include "door/start_door.h"
#include "door/sysop_keys.h"
#include "door/time_limits.h"
#include "door/top_ten_display.h"
#include "dropfiles/readers.h"
#include "dropfiles/writers.h"
#include "game/klinkum.h"
#include "game/top_ten.h"
#include "platform/bios.h"
#include "platform/clock.h"
#include "platform/console.h"
#include "platform/failure.h"
#include "platform/files.h"
#include "platform/local_screen.h"
#include "platform/serial.h"
#include "platform/system.h"
#include "screen/display.h"
#include "screen/error_trap.h"
#include "screen/line_clear.h"
#include "screen/name_case.h"
#include "screen/screen_save.h"
#include "screen/status_line.h"

// A weak symbol gives way to an ordinary definition of the same symbol without a
// duplicate-definition error. The symbol is built from the namespace and the parameter types, so a
// real function replaces its placeholder only when both agree. The return type is not part of it,
// and a difference there links without complaint. The linker also does not fetch a member from a
// static library just to displace a weak definition it already has.
#define WEAK __attribute__((weak))
// Since abort does not return, functions with a result can use this as their whole body and never
// reach the end without a value. The do/while wrapper makes it one statement that takes a
// semicolon, even in an unbraced if. The process dies by SIGABRT without unwinding, so no catch
// block or destructor runs.
#define MISSING(name) \
  do {                \
    std::fprintf(stderr, "not yet built: %s\n", name); \
    std::abort();     \
  } while (0)

// The parameters stay unnamed because the body uses none of them. All eleven types still matter:
// one int16_t turned into int32_t makes another symbol, and a definition with it would not replace
// this placeholder.
WEAK void AskInput(int16_t, int32_t, int16_t, int16_t, int16_t, const std::string&, int16_t, int16_t, int16_t, int16_t, int16_t) { MISSING("AskInput"); }
WEAK void PressEnter() { MISSING("PressEnter"); }
WEAK void KeyCodeOf(const std::string&) { MISSING("KeyCodeOf"); }
WEAK void EndCall(const std::string&) { MISSING("EndCall"); }
WEAK void StartDoor() { MISSING("StartDoor"); }
WEAK void SysopKeys() { MISSING("SysopKeys"); }
WEAK void SysopChat() { MISSING("SysopChat"); }
WEAK void SysopShell() { MISSING("SysopShell"); }
WEAK void RepaintScreen(const ScreenImage&) { MISSING("RepaintScreen"); }
// game/zz_tmp_stubs.cc defines this function with the same signature and without the weak mark, as
// it does ProperCase and ResetLocalScreen. Where both files are linked, those definitions answer
// and the placeholders here are not reached.
WEAK int32_t SecondsSinceMidnight() { MISSING("SecondsSinceMidnight"); }
WEAK void CheckTimeLimits(int32_t&) { MISSING("CheckTimeLimits"); }
WEAK void HandleCarrierLoss() { MISSING("HandleCarrierLoss"); }
WEAK void CarrierEventHandler() { MISSING("CarrierEventHandler"); }
WEAK void ShowTopTen(const std::string&) { MISSING("ShowTopTen"); }
WEAK void CheckDropFile(const std::string&, int16_t) { MISSING("CheckDropFile"); }
// The readers from here to ReadTriBbs take nothing and return nothing, so what a real one finds
// must reach its callers through state outside the call.
WEAK void ReadPcbDat() { MISSING("ReadPcbDat"); }
WEAK void ReadPcboardSys() { MISSING("ReadPcboardSys"); }
WEAK void ReadUsersSys() { MISSING("ReadUsersSys"); }
WEAK void ReadUsersSysExtended() { MISSING("ReadUsersSysExtended"); }
WEAK void ReadDoorSys() { MISSING("ReadDoorSys"); }
WEAK void ReadCallInfo() { MISSING("ReadCallInfo"); }
WEAK void ReadDorInfo() { MISSING("ReadDorInfo"); }
WEAK void ReadSfDoors() { MISSING("ReadSfDoors"); }
WEAK void ReadUserInfo() { MISSING("ReadUserInfo"); }
WEAK void ReadGtUser() { MISSING("ReadGtUser"); }
WEAK void ReadTriBbs() { MISSING("ReadTriBbs"); }
WEAK void WriteDropFile() { MISSING("WriteDropFile"); }
WEAK void WritePcboardSys() { MISSING("WritePcboardSys"); }
WEAK void WriteUsersSys() { MISSING("WriteUsersSys"); }
WEAK void UpdateUsersRecord() { MISSING("UpdateUsersRecord"); }
WEAK void WriteDoorSys() { MISSING("WriteDoorSys"); }
WEAK void WriteCallInfo() { MISSING("WriteCallInfo"); }
WEAK void WriteDorInfo() { MISSING("WriteDorInfo"); }
WEAK void WriteSfDoors() { MISSING("WriteSfDoors"); }
WEAK void WriteUserInfo() { MISSING("WriteUserInfo"); }
WEAK void WriteTriBbs() { MISSING("WriteTriBbs"); }
// Three parameters of one type: a definition that takes them in another order has the same symbol
// and links without notice, so the order must be checked against the declaration by hand.
WEAK int32_t PcbDayNumber(int16_t, int16_t, int16_t) { MISSING("PcbDayNumber"); }
WEAK void RunGame() { MISSING("RunGame"); }
WEAK void UpdateTopTen(int32_t) { MISSING("UpdateTopTen"); }
WEAK void MakeAttribute(int16_t, int16_t, int16_t&) { MISSING("MakeAttribute"); }
WEAK void SplitAttribute(int16_t&, int16_t&, int16_t) { MISSING("SplitAttribute"); }
WEAK void ProperCase(std::string&) { MISSING("ProperCase"); }
WEAK void DrawBigText(const std::string&, const std::string&, int16_t, int16_t, int16_t) { MISSING("DrawBigText"); }
WEAK void LocalBackspace(int16_t&, int16_t&) { MISSING("LocalBackspace"); }
WEAK void CopyScreenCells(uint16_t*, int16_t, int16_t) { MISSING("CopyScreenCells"); }
WEAK std::string DateText() { MISSING("DateText"); }
WEAK std::string TimeText() { MISSING("TimeText"); }
WEAK void WaitSeconds(int16_t) { MISSING("WaitSeconds"); }
WEAK void PauseMilliseconds(int) { MISSING("PauseMilliseconds"); }
WEAK void WaitForInputOrNextSecond() { MISSING("WaitForInputOrNextSecond"); }
WEAK void ConsoleWrite(const std::string&) { MISSING("ConsoleWrite"); }
WEAK void ConsoleSetCursor(int16_t, int16_t) { MISSING("ConsoleSetCursor"); }
WEAK int16_t ConsoleCursorRow() { MISSING("ConsoleCursorRow"); }
WEAK int16_t ConsoleCursorCol() { MISSING("ConsoleCursorCol"); }
WEAK void ConsoleShowCursor(bool) { MISSING("ConsoleShowCursor"); }
WEAK void ConsoleSetWindow(int16_t, int16_t) { MISSING("ConsoleSetWindow"); }
WEAK void ConsoleSetColor(int16_t, int16_t) { MISSING("ConsoleSetColor"); }
WEAK void ConsoleClear() { MISSING("ConsoleClear"); }
WEAK void ConsolePutCell(int16_t, int16_t, uint8_t, uint8_t) { MISSING("ConsolePutCell"); }
WEAK uint16_t ConsoleCell(int16_t, int16_t) { MISSING("ConsoleCell"); }
WEAK void ConsoleBeep() { MISSING("ConsoleBeep"); }
WEAK std::string ReadLocalKey() { MISSING("ReadLocalKey"); }
// Nothing to attach while the console is not built: the screen is drawn nowhere.
WEAK void AttachLocalTerminal(bool) {}
// Throws where its neighbours abort, so code that reports an error through it still unwinds, and a
// caller or a test can catch RunTimeFailure. The arguments go into the failure in the order error,
// location; both are int16_t, so a swap would compile.
WEAK void RaiseFailure(int16_t error, int16_t location) { throw RunTimeFailure{error, location}; }
WEAK int16_t ErrorNumberForErrno(int) { MISSING("ErrorNumberForErrno"); }
WEAK std::string ResolvePath(const std::string&) { MISSING("ResolvePath"); }
WEAK int16_t FileExists(const std::string&) { MISSING("FileExists"); }
WEAK void DeleteFile(const std::string&, int16_t&) { MISSING("DeleteFile"); }
WEAK void FindFirstFile(const std::string&, int16_t, int16_t&) { MISSING("FindFirstFile"); }
WEAK void FoundFileDate(int16_t&, int16_t&, int16_t&) { MISSING("FoundFileDate"); }
WEAK void ResetFoundFileRecord() { MISSING("ResetFoundFileRecord"); }
WEAK std::vector<std::string> ReadTextLines(const std::string&) { MISSING("ReadTextLines"); }
WEAK std::string ReadWholeFile(const std::string&) { MISSING("ReadWholeFile"); }
WEAK int64_t FileLength(const std::string&) { MISSING("FileLength"); }
WEAK void ReplaceFile(const std::string&, const std::string&) { MISSING("ReplaceFile"); }
WEAK void AppendToFile(const std::string&, const std::string&) { MISSING("AppendToFile"); }
WEAK std::string ReadFileBytes(const std::string&, int64_t, int64_t) { MISSING("ReadFileBytes"); }
WEAK void WriteFileBytes(const std::string&, int64_t, const std::string&) { MISSING("WriteFileBytes"); }
WEAK int LockFile(const std::string&) { MISSING("LockFile"); }
WEAK void UnlockFile(int) { MISSING("UnlockFile"); }
WEAK void OpenPort(int16_t, int16_t&, int16_t, int16_t, int32_t, int16_t, int16_t) { MISSING("OpenPort"); }
WEAK void ClosePort() { MISSING("ClosePort"); }
WEAK void SendString(const std::string&) { MISSING("SendString"); }
WEAK int16_t ReadChar() { MISSING("ReadChar"); }
WEAK int16_t CarrierLost() { MISSING("CarrierLost"); }
// A plain function pointer carries no data, so a lambda can be handed over only if it captures
// nothing; what the handler needs must come from elsewhere.
WEAK void SetNoCarrierHandler(void (*)()) { MISSING("SetNoCarrierHandler"); }
WEAK void EnableNoCarrierEvent(bool) { MISSING("EnableNoCarrierEvent"); }
WEAK void GetDosVersion(int16_t&, int16_t&) { MISSING("GetDosVersion"); }
WEAK std::string GetEnv(const std::string&) { MISSING("GetEnv"); }
WEAK void RunShell() { MISSING("RunShell"); }
WEAK void EndProgram() { MISSING("EndProgram"); }
WEAK void ResetLocalScreen() { MISSING("ResetLocalScreen"); }
WEAK std::string LocalScreenRowText(int16_t) { MISSING("LocalScreenRowText"); }
WEAK void RenderLocalScreen() { MISSING("RenderLocalScreen"); }
// Two overloads are two symbols, so each needs a placeholder of its own. A modifiable std::string
// variable selects this one; a const string, a temporary or a literal selects the next. Both print
// the same name, so the message does not tell which was called.
WEAK void PrintText(std::string&, int16_t, int16_t, int16_t, int16_t, int16_t, int16_t, int16_t, int16_t, int16_t, int16_t) { MISSING("PrintText"); }
WEAK void PrintText(const std::string&, int16_t, int16_t, int16_t, int16_t, int16_t, int16_t, int16_t, int16_t, int16_t, int16_t) { MISSING("PrintText"); }
WEAK void BuildAnsiColor(int16_t, int16_t, std::string&, std::string&) { MISSING("BuildAnsiColor"); }
WEAK void NewLines(int16_t) { MISSING("NewLines"); }
// A named int16_t variable selects this overload. A call such as ClearScreen(0) makes a temporary,
// which a non-const reference cannot accept, and selects the rvalue overload below.
WEAK void ClearScreen(int16_t&) { MISSING("ClearScreen"); }
WEAK void ClearScreen(int16_t&&) { MISSING("ClearScreen"); }
WEAK void UpdateStatusLine() { MISSING("UpdateStatusLine"); }
WEAK void ToggleHelpBar() { MISSING("ToggleHelpBar"); }
WEAK std::string ErrorText(int16_t) { MISSING("ErrorText"); }
WEAK void ShowErrorBanner(const std::string&, bool) { MISSING("ShowErrorBanner"); }
WEAK void ReportError(int16_t, int16_t) { MISSING("ReportError"); }
WEAK void NameCase(std::string&) { MISSING("NameCase"); }
WEAK std::string NameCaseCopy(const std::string&) { MISSING("NameCaseCopy"); }
WEAK void ClearLineStart(int16_t, int16_t, int16_t) { MISSING("ClearLineStart"); }
WEAK void ClearToEol(int16_t, int16_t, int16_t) { MISSING("ClearToEol"); }
// The image comes in by non-const reference, so a real definition can fill it, whereas
// RepaintScreen takes it const and can only read it.
WEAK void SaveScreen(ScreenImage&, int16_t, int16_t) { MISSING("SaveScreen"); }
