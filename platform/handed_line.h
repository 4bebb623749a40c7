// Lines a BBS hands the door instead of a device to open by name: a
// descriptor the door inherits (a serial device, or the caller's socket
// carrying telnet), or a TCP port on which the BBS waits for the door to
// connect (raw bytes). Chosen before OpenPort; OpenPort in direct mode then
// drives that line, until ClosePort gives it back and forgets it. An
// inherited descriptor belongs to the BBS: ClosePort puts its settings back
// and leaves it open. The door's own TCP connection is closed there.
#pragma once

#include <string>

namespace klinkum {

/// True when `fd` is an open descriptor.
bool IsOpenDescriptor(int fd);

/// True when `fd` is a connected stream socket.
bool IsConnectedSocket(int fd);

/// From the next OpenPort on, direct mode drives the inherited `fd`: a
/// serial device, driven as one opened by name, or with `telnet` a socket
/// whose stream is telnet.
void UseInheritedLine(int fd, bool telnet);

/// Connects to `host` port `port` (numeric or a service name); from the
/// next OpenPort on, direct mode drives that connection. A refused or
/// failed connection raises Device Unavailable (68).
void ConnectTcpLine(const std::string& host, const std::string& port);

/// For the idle re-open: when closing the line would end it for the other
/// side (a pseudo-terminal, a handed descriptor, a connection), puts the
/// line's settings back on the open descriptor and returns true; false
/// when the caller should close and open the port as usual.
bool ReopenLineInPlace();

}  // namespace klinkum
