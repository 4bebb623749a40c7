// Door start-up: command line, configuration file, drop file, status line,
// serial port.
#pragma once

namespace klinkum {

/// Fills the caller record from the configuration and the drop file (or the
/// local-mode defaults), draws the status line and, for a remote call, opens
/// the port and arms the carrier watch. Does not return when the
/// configuration is unusable.
void StartDoor();

}  // namespace klinkum
