// The caller's line on Windows.
//
// Every line is one HANDLE driven with overlapped ReadFile and WriteFile:
// the socket a BBS hands over in DOOR32.SYS (sockets inherited under some
// loaders answer no Winsock call, but file reads and writes work on them),
// a COM port it hands over or that we open by name, and the door's own TCP
// connection. One read is always under way; its event is what the input
// wait watches, together with the console.
//
// A COM handle the BBS opened for synchronous I/O cannot have a read under
// way without blocking the door until the caller's next key: such a line is
// looked at (the bytes waiting in the driver) at short intervals instead.
//
// Carrier is DCD on a COM port; on a socket the line is there until a
// read ends or fails. FOSSIL mode (a caller on standard input and output)
// has no counterpart: OpenPort reports no driver.
#include <winsock2.h>
#include <windows.h>
#include <ws2tcpip.h>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <exception>
#include <string>

#include "platform/charset.h"
#include "platform/clock.h"
#include "platform/console_win.h"
#include "platform/errors.h"
#include "platform/failure.h"
#include "platform/handed_line.h"
#include "platform/local_screen.h"
#include "platform/serial.h"
#include "platform/serial_win.h"
#include "platform/telnet.h"

namespace klinkum {

namespace {

enum class Source { kDevice, kInherited, kTcp };

constexpr int64_t kStallSeconds = 60;
constexpr int kPollMilliseconds = 10;

struct {
  bool Open = false;
  Source From = Source::kDevice;
  HANDLE Handed = INVALID_HANDLE_VALUE;  // inherited, or our own connection
  bool Telnet = false;
  TelnetInput TelnetState;
  HANDLE Line = INVALID_HANDLE_VALUE;
  bool Own = false;                      // ours to close at ClosePort
  bool Com = false;                      // a COM port: DCB and DCD
  bool Polled = false;                   // synchronous: looked at, no read under way
  bool EmptyReadEnds = false;            // a COM read with our time-outs never ends empty
  DCB Saved = {};
  bool SavedValid = false;
  COMMTIMEOUTS SavedTimeouts = {};
  std::string DeviceName;
  OVERLAPPED Reading = {};
  bool ReadPending = false;
  unsigned char Incoming[256];
  OVERLAPPED Writing = {};
  bool Gone = false;
  bool Stalled = false;
  void (*Handler)() = nullptr;
  bool EventEnabled = false;
  bool RaisedForThisLoss = false;
  unsigned char Buffer[257];
  size_t Next = 0;
  size_t End = 0;
  CharacterSet Set = CharacterSet::kCp437;
  Utf8Input Decoder;
} Port;

volatile LONG HangupSeen = 0;
const HANDLE HangupEvent = CreateEventA(nullptr, TRUE, FALSE, nullptr);

// The line and the sysop's console as they were found.
void GiveBackEverything() {
  ClosePort();
  RestoreLocalTerminal();
}

// Ctrl-C, Ctrl-Break, the console window closed, the session or Windows
// ending: the door's SIGHUP and SIGTERM. The call ends as a hang-up, on
// the door's own thread, with the drop file handed back.
BOOL WINAPI NoteEnd(DWORD event) {
  InterlockedExchange(&HangupSeen, 1);
  SetEvent(HangupEvent);
  if (event == CTRL_C_EVENT || event == CTRL_BREAK_EVENT) return TRUE;
  // Windows ends the program once this returns, and after 5 seconds in any
  // case: time for the door's thread to end the call and exit first.
  Sleep(4000);
  GiveBackEverything();
  return TRUE;
}

// A fault or an abort ends the program where it stands: the line and the
// console go back first; the drop file is not written from a broken state.
LONG WINAPI GiveBackOnFault(EXCEPTION_POINTERS*) {
  GiveBackEverything();
  return EXCEPTION_CONTINUE_SEARCH;
}

void GiveBackOnAbort(int) { GiveBackEverything(); }

std::terminate_handler PreviousTerminate = nullptr;

void GiveBackOnTerminate() {
  GiveBackEverything();
  if (PreviousTerminate != nullptr) PreviousTerminate();
  std::abort();
}

void GiveBackAtExit() { ClosePort(); }

void InstallLineGuards() {
  SetConsoleCtrlHandler(NoteEnd, TRUE);
  SetUnhandledExceptionFilter(GiveBackOnFault);
  std::signal(SIGABRT, GiveBackOnAbort);
  PreviousTerminate = std::set_terminate(GiveBackOnTerminate);
  std::atexit(GiveBackAtExit);
}

// In place before anything else runs, so that even a local game ends
// cleanly when its window is closed.
const bool kGuardsAtStart = (InstallLineGuards(), true);

void RaiseNoCarrier() {
  if (!Port.EventEnabled || Port.Handler == nullptr || Port.RaisedForThisLoss) return;
  Port.RaisedForThisLoss = true;
  Port.Handler();
}

bool TelnetLine() { return Port.From == Source::kInherited && Port.Telnet; }

void StartRead() {
  if (Port.ReadPending || Port.Gone || Port.Polled) return;
  ResetEvent(Port.Reading.hEvent);
  Port.Reading.Offset = Port.Reading.OffsetHigh = 0;
  DWORD got = 0;
  if (ReadFile(Port.Line, Port.Incoming, sizeof Port.Incoming, &got, &Port.Reading) ||
      GetLastError() == ERROR_IO_PENDING) {
    // Even a read done at once reports through the event and the result.
    Port.ReadPending = true;
  } else {
    Port.Gone = true;
  }
}

void TakeIncoming(DWORD got) {
  Port.Next = 0;
  Port.End = got;
  if (TelnetLine()) {
    Port.End = FilterTelnetInput(Port.TelnetState, Port.Incoming, got, Port.Buffer);
  } else {
    std::copy(Port.Incoming, Port.Incoming + got, Port.Buffer);
  }
  if (Port.Set == CharacterSet::kUtf8) Port.End = DecodeCallerInput(Port.Decoder, Port.Buffer, Port.End);
}

// What the driver holds, read without waiting; false when it holds nothing.
bool LookAtPolledLine() {
  DWORD errors = 0;
  COMSTAT status = {};
  DWORD got = 0;
  if (!ClearCommError(Port.Line, &errors, &status) ||
      (status.cbInQue > 0 &&
       !ReadFile(Port.Line, Port.Incoming, std::min<DWORD>(status.cbInQue, sizeof Port.Incoming), &got,
                 nullptr))) {
    Port.Gone = true;
    return true;
  }
  if (got == 0) return false;
  TakeIncoming(got);
  return true;
}

// Takes a finished read into the buffer; false while it is still under way.
bool FinishRead() {
  if (Port.Polled) return LookAtPolledLine();
  if (!Port.ReadPending) return false;
  DWORD got = 0;
  if (!GetOverlappedResult(Port.Line, &Port.Reading, &got, FALSE)) {
    if (GetLastError() == ERROR_IO_INCOMPLETE) return false;
    Port.ReadPending = false;
    Port.Gone = true;
    return true;
  }
  Port.ReadPending = false;
  // An empty read is the other side gone (wine reads a closed terminal as
  // empty), unless a COM port kept time-outs of its own.
  if (got == 0) {
    if (!Port.Com || Port.EmptyReadEnds) Port.Gone = true;
    return true;
  }
  TakeIncoming(got);
  return true;
}

bool OpenedForSynchronousIo(HANDLE handle) {
  using Query = LONG(WINAPI*)(HANDLE, void*, void*, ULONG, ULONG);
  // Looked up, not linked: the program imports nothing beyond the usual DLLs.
  static const auto query = reinterpret_cast<Query>(reinterpret_cast<void (*)()>(
      GetProcAddress(GetModuleHandleA("ntdll.dll"), "NtQueryInformationFile")));
  if (query == nullptr) return false;
  constexpr ULONG kFileModeInformation = 16;
  constexpr ULONG kSynchronousIo = 0x10 | 0x20;  // alertable or not
  struct {
    void* status;
    ULONG_PTR information;
  } block = {};
  ULONG mode = 0;
  return query(handle, &block, &mode, sizeof mode, kFileModeInformation) == 0 &&
         (mode & kSynchronousIo) != 0;
}

bool DcdDown() {
  if (!Port.Com) return false;
  DWORD status = 0;
  return GetCommModemStatus(Port.Line, &status) && (status & MS_RLSD_ON) == 0;
}

bool LineKnownLost() {
  if (!Port.Open) return false;
  return HangupSeen || Port.Gone || DcdDown();
}

void ApplyComSettings(const PortSettings& settings) {
  DCB dcb = {};
  dcb.DCBlength = sizeof dcb;
  if (GetCommState(Port.Line, &dcb)) {
    Port.Saved = dcb;
    Port.SavedValid = true;
    GetCommTimeouts(Port.Line, &Port.SavedTimeouts);
    if (settings.speed > 0) dcb.BaudRate = static_cast<DWORD>(settings.speed);
    if (settings.dataBits > 0) dcb.ByteSize = static_cast<BYTE>(settings.dataBits);
    if (settings.dataBits > 0) dcb.Parity = settings.parity == 1 ? ODDPARITY
                                            : settings.parity == 2 ? EVENPARITY : NOPARITY;
    dcb.fBinary = TRUE;
    dcb.fDtrControl = DTR_CONTROL_ENABLE;
    dcb.fOutxCtsFlow = (settings.flowControl & 2) != 0;
    dcb.fRtsControl = (settings.flowControl & 2) != 0 ? RTS_CONTROL_HANDSHAKE : RTS_CONTROL_ENABLE;
    dcb.fOutX = dcb.fInX = (settings.flowControl & 1) != 0;
    SetCommState(Port.Line, &dcb);
  }
  // A read waits for the first byte and returns with the ones that follow it
  // closely. (The documented "first byte or empty after a while" form never
  // returns under wine; carrier is watched through DCD, not through reads.)
  // A write held by flow control returns each second with what went out.
  COMMTIMEOUTS timeouts = {5, 0, 0, 0, 1000};
  Port.EmptyReadEnds = SetCommTimeouts(Port.Line, &timeouts) != FALSE;
}

}  // namespace

void* LineReadEvent() {
  if (!Port.Open || Port.Gone) return nullptr;
  StartRead();
  return Port.ReadPending ? Port.Reading.hEvent : nullptr;
}

bool LineInputWaiting() { return Port.Open && Port.Next < Port.End; }

int LinePollMilliseconds() { return Port.Open && Port.Polled && !Port.Gone ? kPollMilliseconds : 0; }

bool HangupSignalled() { return HangupSeen != 0; }

void* HangupSignalEvent() { return HangupEvent; }

void SendToUnopenedFossilLine(const std::string&) {}

LineDescription DescribeLine() {
  LineDescription line;
  if (!Port.Open) return line;
  line.kind = Port.Com ? "a COM port" : "a socket";
  return line;
}

std::string StandardIoLineMissingReason() {
  return "/FD has no meaning on Windows, where the BBS hands the door the caller's socket or COM "
         "handle in DOOR32.SYS: leave /FD out";
}

int16_t OpenPort(int16_t port, const PortSettings& settings) {
  if (port == 0) return 0;
  if (Port.Open) ClosePort();
  // No FOSSIL driver here: the door says so as DOS would.
  if (settings.fossil) return 0;
  Port.Gone = Port.Stalled = Port.RaisedForThisLoss = false;
  Port.Next = Port.End = 0;
  Port.Decoder = {};
  Port.TelnetState = {};
  Port.SavedValid = false;
  Port.Com = Port.EmptyReadEnds = false;
  if (Port.From == Source::kDevice) {
    const std::string name = "COM" + std::to_string(port);
    HANDLE h = CreateFileA(("\\\\.\\" + name).c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                           OPEN_EXISTING, FILE_FLAG_OVERLAPPED, nullptr);
    if (h == INVALID_HANDLE_VALUE) RaiseFailure(Error::kDeviceUnavailable);
    Port.Line = h;
    Port.Own = true;
    Port.DeviceName = name;
  } else {
    Port.Line = Port.Handed;
    Port.Own = Port.From == Source::kTcp;
    Port.DeviceName = Port.From == Source::kTcp ? "TCP connection" : "inherited handle";
  }
  DCB probe = {};
  probe.DCBlength = sizeof probe;
  Port.Com = GetFileType(Port.Line) == FILE_TYPE_CHAR && GetCommState(Port.Line, &probe);
  if (Port.Com) ApplyComSettings(settings);
  Port.Polled = Port.Com && OpenedForSynchronousIo(Port.Line);
  Port.Reading = {};
  Port.Reading.hEvent = CreateEventA(nullptr, TRUE, FALSE, nullptr);
  Port.Writing = {};
  Port.Writing.hEvent = CreateEventA(nullptr, TRUE, FALSE, nullptr);
  Port.ReadPending = false;
  Port.Open = true;
  StartRead();
  return 0;
}

void ClosePort() {
  if (!Port.Open) return;
  Port.Open = false;
  if (Port.ReadPending) {
    CancelIoEx(Port.Line, &Port.Reading);
    DWORD ignored = 0;
    GetOverlappedResult(Port.Line, &Port.Reading, &ignored, TRUE);
    Port.ReadPending = false;
  }
  if (Port.SavedValid) {
    SetCommState(Port.Line, &Port.Saved);
    SetCommTimeouts(Port.Line, &Port.SavedTimeouts);
  }
  if (Port.From == Source::kTcp) {
    closesocket(reinterpret_cast<SOCKET>(Port.Line));
  } else if (Port.Own) {
    CloseHandle(Port.Line);
  }
  CloseHandle(Port.Reading.hEvent);
  CloseHandle(Port.Writing.hEvent);
  Port.Line = Port.Handed = INVALID_HANDLE_VALUE;
  Port.From = Source::kDevice;
  Port.Own = false;
}

void SendString(const std::string& text) {
  if (!Port.Open) return;
  const std::string bytes = LineBytes(text, Port.Set, TelnetLine());
  size_t done = 0;
  int64_t lastTaken = MonotonicMilliseconds();
  while (done < bytes.size()) {
    if (!Port.Gone && MonotonicMilliseconds() - lastTaken >= kStallSeconds * 1000) {
      Port.Gone = true;
      Port.Stalled = true;
    }
    if (LineKnownLost()) {
      RaiseNoCarrier();
      return;
    }
    ResetEvent(Port.Writing.hEvent);
    Port.Writing.Offset = Port.Writing.OffsetHigh = 0;
    DWORD put = 0;
    const DWORD want = static_cast<DWORD>(std::min<size_t>(bytes.size() - done, 65536));
    if (Port.Polled) {
      // Back within a second (the write time-out), with what went out.
      if (!WriteFile(Port.Line, bytes.data() + done, want, &put, nullptr)) Port.Gone = true;
      if (put > 0) {
        done += put;
        lastTaken = MonotonicMilliseconds();
      } else {
        DrawLocalTerminal();
      }
      continue;
    }
    if (!WriteFile(Port.Line, bytes.data() + done, want, &put, &Port.Writing) &&
        GetLastError() != ERROR_IO_PENDING) {
      Port.Gone = true;
      continue;
    }
    // A second at a time, so that a stalled line is seen as one.
    while (WaitForSingleObject(Port.Writing.hEvent, 1000) == WAIT_TIMEOUT) {
      DrawLocalTerminal();
      if (HangupSeen || MonotonicMilliseconds() - lastTaken >= kStallSeconds * 1000) {
        CancelIoEx(Port.Line, &Port.Writing);
        break;
      }
    }
    if (!GetOverlappedResult(Port.Line, &Port.Writing, &put, TRUE)) {
      if (GetLastError() != ERROR_OPERATION_ABORTED) Port.Gone = true;
      continue;
    }
    if (put > 0) {
      done += put;
      lastTaken = MonotonicMilliseconds();
    }
  }
  if (!LineKnownLost()) Port.RaisedForThisLoss = false;
}

int16_t ReadChar() {
  if (!Port.Open) return 0;
  if (Port.Next == Port.End && !Port.Gone) {
    if (FinishRead() || !Port.ReadPending) StartRead();
  }
  if (Port.Next == Port.End) return 0;
  return Port.Buffer[Port.Next++];
}

bool LineStalled() { return Port.Stalled; }

bool CarrierLost() {
  if (!Port.Open) return false;
  if (Port.Next == Port.End && !Port.Gone && FinishRead()) StartRead();
  if (LineKnownLost()) return true;
  Port.RaisedForThisLoss = false;
  return false;
}

void SetLineCharacterSet(CharacterSet set) { Port.Set = set; }

CharacterSet LineCharacterSet() { return Port.Set; }

void KeepReceived(const std::string& bytes) {
  Port.End = PutBackInFront(bytes, Port.Set, Port.Decoder, Port.Buffer, sizeof Port.Buffer,
                            Port.Next, Port.End);
  Port.Next = 0;
}

bool PortHasModemLines() { return Port.Open && Port.Com; }

std::string PortDeviceName() { return Port.Open ? Port.DeviceName : std::string(); }

void SetNoCarrierHandler(void (*handler)()) { Port.Handler = handler; }

void EnableNoCarrierEvent(bool enabled) { Port.EventEnabled = enabled; }

namespace {

HANDLE HandleOf(int value) { return reinterpret_cast<HANDLE>(static_cast<intptr_t>(value)); }

void StartWinsock() {
  static const bool started = [] {
    WSADATA data;
    return WSAStartup(MAKEWORD(2, 2), &data) == 0;
  }();
  if (!started) RaiseFailure(Error::kDeviceUnavailable);
}

}  // namespace

bool IsOpenDescriptor(int fd) {
  DWORD flags = 0;
  return fd > 0 && GetHandleInformation(HandleOf(fd), &flags);
}

bool IsConnectedSocket(int fd) {
  if (!IsOpenDescriptor(fd)) return false;
  StartWinsock();
  sockaddr_storage peer{};
  int length = sizeof peer;
  if (getpeername(static_cast<SOCKET>(fd), reinterpret_cast<sockaddr*>(&peer), &length) == 0)
    return true;
  // An inherited socket that Winsock does not know is still a stream the
  // file calls drive; the BBS said it is the caller's.
  return WSAGetLastError() == WSAENOTSOCK && GetFileType(HandleOf(fd)) == FILE_TYPE_PIPE;
}

void UseInheritedLine(int fd, bool telnet) {
  // The sysop's shell must not hold the caller's line open.
  SetHandleInformation(HandleOf(fd), HANDLE_FLAG_INHERIT, 0);
  Port.From = Source::kInherited;
  Port.Handed = HandleOf(fd);
  Port.Telnet = telnet;
}

void ConnectTcpLine(const std::string& host, const std::string& port) {
  StartWinsock();
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* found = nullptr;
  if (getaddrinfo(host.c_str(), port.c_str(), &hints, &found) != 0) RaiseFailure(Error::kDeviceUnavailable);
  SOCKET s = INVALID_SOCKET;
  for (addrinfo* at = found; at != nullptr && s == INVALID_SOCKET; at = at->ai_next) {
    s = WSASocketW(at->ai_family, at->ai_socktype, at->ai_protocol, nullptr, 0,
                   WSA_FLAG_OVERLAPPED | WSA_FLAG_NO_HANDLE_INHERIT);
    if (s == INVALID_SOCKET) continue;
    if (connect(s, at->ai_addr, static_cast<int>(at->ai_addrlen)) != 0) {
      closesocket(s);
      s = INVALID_SOCKET;
    }
  }
  freeaddrinfo(found);
  if (s == INVALID_SOCKET) RaiseFailure(Error::kDeviceUnavailable);
  // Keys echo one by one; each must go out at once.
  BOOL on = TRUE;
  setsockopt(s, IPPROTO_TCP, TCP_NODELAY, reinterpret_cast<const char*>(&on), sizeof on);
  Port.From = Source::kTcp;
  Port.Handed = reinterpret_cast<HANDLE>(s);
  Port.Telnet = false;
}

bool ReopenLineInPlace() {
  if (!Port.Open) return false;
  return Port.From != Source::kDevice;
}

}  // namespace klinkum
