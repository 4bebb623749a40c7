// What the clock's waits need from the line on Windows.
#pragma once

namespace klinkum {

/// The event of the line's pending read (a HANDLE), signalled when bytes
/// came or the line ended; nullptr when no port is open or it is gone.
void* LineReadEvent();

/// How often a line without a read event must be looked at (a COM handle
/// opened for synchronous I/O); 0 when its event tells.
int LinePollMilliseconds();

/// True when ReadChar has buffered bytes to hand out without reading.
bool LineInputWaiting();

/// True once the console was closed, Ctrl-C or Ctrl-Break came or the
/// session ends (the BBS ending the door), which means the caller is gone.
bool HangupSignalled();

/// The event (a HANDLE) set when HangupSignalled becomes true, for waits.
void* HangupSignalEvent();

}  // namespace klinkum
