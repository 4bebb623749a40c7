// DOOR32.SYS: eleven lines, written by today's BBS software for native
// doors, never read back. Line 2 is a descriptor the door inherits (or,
// for a door on standard input and output, a number that means nothing).
#include "dropfiles/caller_global.h"
#include "dropfiles/caller_record.h"
#include "dropfiles/line_formats.h"
#include "dropfiles/readers.h"
#include "dropfiles/text_fields.h"
#include "platform/errors.h"
#include "platform/failure.h"
#include "platform/handed_line.h"

namespace klinkum {

namespace {

using C = CallerRecord;

// Only a digit, not the number rule: a garbled type must not become a local call.
void ReadCommType(C& c, Slot field, const std::string& line) {
  if (line != "0" && line != "1" && line != "2") RaiseFailure(Error::kBadFileNumber);
  c.*field.int16 = static_cast<int16_t>(line[0] - '0');
}

// The real name only where there is no alias.
void ReadNameIfGiven(C& c, Slot field, const std::string& line) {
  if (!line.empty()) c.*field.text = line;
}

// Files that stop after the minutes left are from ANSI callers' boards.
void ReadGraphics(C& c, Slot field, const std::string& line) {
  c.*field.text = line.empty() ? "1" : line;
  c.ColorOn = c.AnsiOn = NumericValue(c.*field.text) >= 1;
}

void ReadNode(C& c, Slot field, const std::string& line) {
  c.*field.int16 = line.empty() ? 1 : Int16Number(line);
}

const LineCodec kCommType{Slot::Kind::kInt16, ReadCommType, nullptr};
const LineCodec kNameIfGiven{Slot::Kind::kText, ReadNameIfGiven, nullptr};
const LineCodec kGraphics{Slot::Kind::kText, ReadGraphics, nullptr};
const LineCodec kNode{Slot::Kind::kInt16, ReadNode, nullptr};

const LineField kFields[] = {
    {1, &C::CommType, kCommType},
    {2, &C::CommHandle, kNumber},
    {3, &C::PortSpeed, kText},
    {4, &C::BoardName, kText},
    {5, &C::UserRecord, kNumber},
    {6, &C::UserName, kText},
    {7, &C::AliasName, kText},
    {7, &C::UserName, kNameIfGiven},
    {8, &C::SecurityLevel, kNumber},
    {9, &C::MinutesLeft, kNumber},
    {10, &C::GraphicsText, kGraphics},
    {11, &C::NodeNumber, kNode},
};

void After(C& c) {
  const bool local = c.CommType == 0;
  c.BaudRate = local ? "LOCAL" : c.PortSpeed;
  c.ComPort = local ? 0 : 1;
  c.ComPortName = local ? "COM0:" : "COM1:";
  c.FirstName = c.UserName.substr(0, c.UserName.find(' '));
  c.DisplayOn = true;
  c.TimesOn = 0;
  c.LastCallDate = "01-01-80";
  SetLogonTimeToNow(c);
}

}  // namespace

const LineFormat kDoor32SysFormat{
    .name = "DOOR32.SYS",
    .type = DropFileKind::kDoor32Sys,
    .readLocation = Location::kReadDoor32Sys,
    .writeLocation = 0,
    .count = 11,
    .fewest = 9,
    .trim = true,
    .fields = kFields,
    .before = nullptr,
    .after = After,
    .written = nullptr,
};

void TakeDoor32Line(const Door32LineOptions& options) {
  AtLocation(Location::kReadDoor32Sys, [&] {
    if (TheCaller().DropFileType != DropFileKind::kDoor32Sys || TheCaller().CommType == 0 || options.standardIo)
      return;
    const int fd = TheCaller().CommHandle;
    const bool socket = TheCaller().CommType == 2;
    if (socket ? !IsConnectedSocket(fd) : !IsOpenDescriptor(fd)) RaiseFailure(Error::kBadFileNumber);
    UseInheritedLine(fd, socket && !options.raw);
  });
}

}  // namespace klinkum
