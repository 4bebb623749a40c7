// The scripted line: bytes the caller "types" wait in Line.Incoming, bytes
// the door sends collect in Line.Sent while carrier is up. With carrier
// down nothing goes out and the no-carrier event fires once per loss, the
// way the real line reports a hang-up found while sending.
#include <string>

#include "platform/fake/fake_platform.h"
#include "platform/serial.h"

namespace klinkum {

int16_t OpenPort(int16_t port, const PortSettings& settings) {
  if (port == 0) return 0;
  Line.Open = true;
  Line.Port = port;
  Line.Fossil = settings.fossil ? 1 : 0;
  Line.Opens++;
  return settings.fossil ? Line.FossilAnswer : 0;
}

void ClosePort() {
  if (!Line.Open) return;
  Line.Open = false;
  Line.Closes++;
}

std::string StandardIoLineMissingReason() { return ""; }

LineDescription DescribeLine() {
  return {.kind = Line.Open ? "a scripted line" : "", .name = "COM" + std::to_string(Line.Port)};
}

void SendToUnopenedFossilLine(const std::string& bytes) {
  if (!Line.Open) Line.SentUnopened += bytes;
}

void SendString(const std::string& bytes) {
  if (!Line.Open) return;
  if (Line.Carrier) {
    Line.RaisedForThisLoss = false;
    Line.Sent += EncodeForCaller(bytes, Line.Set);
    return;
  }
  if (!Line.EventEnabled || Line.Handler == nullptr || Line.RaisedForThisLoss) return;
  // Marked before the call: the handler's own output goes to the dead line.
  Line.RaisedForThisLoss = true;
  Line.EventsRaised++;
  Line.Handler();
}

int16_t ReadChar() {
  while (Line.Open && !Line.Incoming.empty()) {
    uint8_t byte = Line.Incoming.front();
    Line.Incoming.pop_front();
    if (Line.Set != CharacterSet::kUtf8 || DecodeCallerInput(Line.Decoder, &byte, 1) == 1)
      return byte;
  }
  return 0;
}

void SetLineCharacterSet(CharacterSet set) { Line.Set = set; }

CharacterSet LineCharacterSet() { return Line.Set; }

// ReadChar decodes them as it hands them out.
void KeepReceived(const std::string& bytes) {
  Line.Incoming.insert(Line.Incoming.begin(), bytes.begin(), bytes.end());
}

bool LineStalled() { return Line.Stalled; }

bool CarrierLost() {
  if (!Line.Open) return false;
  if (Line.Carrier) {
    Line.RaisedForThisLoss = false;
    return false;
  }
  return true;
}

bool PortHasModemLines() { return Line.Open && Line.ModemLines && Line.Fossil == 0; }

std::string PortDeviceName() {
  if (!Line.Open) return "";
  return Line.Fossil != 0 ? "standard input and output" : "/dev/ttyS" + std::to_string(Line.Port - 1);
}

void SetNoCarrierHandler(void (*handler)()) { Line.Handler = handler; }

void EnableNoCarrierEvent(bool enabled) { Line.EventEnabled = enabled; }

}  // namespace klinkum
