// Door start-up: command line, configuration file, drop file, status line,
// serial port.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "dropfiles/drop_file_read.h"
#include "dropfiles/formats.h"

namespace klinkum {

/// Fills the caller record from the configuration and the drop file (or the
/// local-mode defaults), draws the status line and, for a remote call, opens
/// the port and arms the carrier watch. Does not return when the
/// configuration is unusable.
void StartDoor();

/// What a call would read, read the way start-up reads it but acted on in
/// no way: nothing drawn, opened, ended or written.
struct DoorEntry {
  bool local = false;       // LOCAL: nothing else is read
  bool standardIo = false;  // /FD
  bool tcp = false;         // /TCP:
  std::string tcpTarget;    // its host:port
  bool raw = false;         // /RAW
  std::string charset;      // /CHARSET:, empty when not given
  std::string node;         // /NODE:, empty when not given
  bool dropFileGiven = false;  // /DROP:
  std::string configFile;   // empty: none named
  int16_t configError = 0;  // the configuration file could not be read
  int16_t configLocation = 0;
  std::vector<std::string> config;
  std::string bbsName;      // the configuration's board name
  std::vector<std::string> notes;  // what start-up would log beside a failure
  std::string dropFilePath;
  const DropFileFormat* format = nullptr;  // nullptr: no reader takes the path
  DropFileRead read;        // the reader's outcome and record (format set)
};

/// /CHECK: why the line would have ended the call at start-up (it could not
/// be opened, it had no carrier); empty when it is open.
const std::string& LineTroubleAtStart();

/// Reads the command line the door was given, the configuration
/// file and the drop file as StartDoor would.
DoorEntry ReadDoorEntry();

}  // namespace klinkum
