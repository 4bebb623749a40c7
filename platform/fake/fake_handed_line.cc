// Handed lines in memory: the descriptors a test declares open, a TCP
// target recorded or refused, an in-place re-open counted.
#include "platform/fake/fake_platform.h"
#include "platform/failure.h"
#include "platform/handed_line.h"

namespace klinkum {

bool IsOpenDescriptor(int fd) { return Line.Descriptors.count(fd) != 0; }

bool IsConnectedSocket(int fd) {
  auto found = Line.Descriptors.find(fd);
  return found != Line.Descriptors.end() && found->second;
}

void UseInheritedLine(int fd, bool telnet) {
  Line.InheritedFd = fd;
  Line.Telnet = telnet;
}

void ConnectTcpLine(const std::string& host, const std::string& port) {
  if (Line.TcpRefused) RaiseFailure(68);
  Line.TcpTarget = host + ":" + port;
}

bool ReopenLineInPlace() {
  if (!Line.Open || !Line.ReopensInPlace) return false;
  Line.InPlaceReopens++;
  return true;
}

}  // namespace klinkum
