// The caller's line.
//
// One port at a time: a serial device driven directly (termios), or in
// FOSSIL mode the line the BBS already connected, the program's standard
// input and output. Carrier is the modem's DCD where the device reports it,
// else the line is there until the other side hangs up; SIGHUP and SIGTERM
// count as lost carrier too. The no-carrier event is raised once per loss,
// from SendString, synchronously, to the registered handler. The line
// alone speaks the caller's character set (charset.h): what the door sends
// and reads stays code page 437.
#pragma once

#include <cstdint>
#include <string>

#include "platform/charset.h"

namespace klinkum {

/// How the line is opened. Zero data bits, parity and speed keep the line's
/// settings.
struct PortSettings {
  int16_t dataBits = 0;
  int16_t parity = 0;
  int32_t speed = 0;
  int16_t flowControl = 3;  // bit 0 XON/XOFF, bit 1 RTS/CTS
  bool fossil = false;      // the BBS's standard input and output, not a device
  int16_t irq = 0;          // a direct UART's IRQ; no meaning on Linux
};

/// Opens port `port` (0 opens nothing). Returns the FOSSIL driver's answer,
/// 0x1954 when standard input and output are both open (0 otherwise, and in
/// direct mode). A device that cannot be opened raises a RunTimeFailure.
int16_t OpenPort(int16_t port, const PortSettings& settings = {});

/// Gives the port back exactly as it was found (settings, modem lines; DTR
/// stays up so the call survives). Nothing when no port is open.
void ClosePort();

/// Sends every byte in order, waiting for the line to take it. Nothing when
/// no port is open. On lost carrier it stops and raises the no-carrier event;
/// a line that takes no byte for 60 seconds is lost carrier too.
void SendString(const std::string& bytes);

/// Next received byte 1..255, or 0 when none is waiting. Never waits.
int16_t ReadChar();

/// True when a port is open and carrier is gone.
bool CarrierLost();

/// True when the open port is a device whose modem lines can be read, so
/// that its carrier tells whether a caller is there (a pty, a socket and
/// standard input and output have none).
bool PortHasModemLines();

/// The device the open port drives, as the log names it ("/dev/ttyS0").
std::string PortDeviceName();

/// True when the loss was a line that took no output for a minute (a
/// caller who stopped reading); false for a hang-up.
bool LineStalled();

/// The caller's character set from now on; code page 437, the door's own,
/// until set. It lasts across a re-open of the port.
void SetLineCharacterSet(CharacterSet set);
CharacterSet LineCharacterSet();

/// Puts bytes taken from the line back in front of the ones ReadChar hands
/// out next, decoded for the line's set as if they had just arrived.
void KeepReceived(const std::string& bytes);

/// Registers the handler of the no-carrier event (nullptr: none).
void SetNoCarrierHandler(void (*handler)());

/// Arms (true) or disarms (false) the no-carrier event.
void EnableNoCarrierEvent(bool enabled);

/// Sends `bytes` to the line the BBS connected for FOSSIL mode (standard
/// output) while no port is open: a door that cannot start tells its caller
/// before the BBS takes the line back. Nothing when that line is closed.
void SendToUnopenedFossilLine(const std::string& bytes);

/// Why standard input and output can never carry the call on this system,
/// for the log and the sysop; empty where they can (then they were merely
/// not open).
std::string StandardIoLineMissingReason();

/// What the open line is, for a sysop's check of the door entry.
struct LineDescription {
  std::string kind;       // "a terminal", "a socket", "a pipe", "a serial device", ...
  std::string name;       // the device or the descriptor, as the log calls it
  bool telnet = false;    // the stream carries telnet (an inherited socket)
  int rows = 0, cols = 0; // the terminal's window; 0 where the line has none
  // The door's own terminal (standard input) is a pseudo-terminal whose
  // session the door leads, as a BBS makes one for the caller, and it is not
  // the line: without /FD a caller there would get the sysop's screen and keys.
  bool ownTerminalLooksLikeCallers = false;
  std::string ownTerminal;  // its name, empty when there is none
};
LineDescription DescribeLine();

}  // namespace klinkum
