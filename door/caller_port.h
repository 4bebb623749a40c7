// Opening the caller's line the one way start-up and the idle re-open share.
#pragma once

namespace klinkum {

/// Opens TheCaller().ComPort as the command tail asked (FOSSIL with /FD, else the
/// direct port with TheDoor().IrqNumber). A FOSSIL driver that does not answer
/// gets "Fossil driver not initialized!" for 5 seconds and EndCall "Y".
/// Arms nothing: the caller registers and enables the no-carrier event.
void OpenCallerPort();

/// The call is on the line from now on (an idle re-open). Start-up owns the
/// mode: it decides it once, and only this changes it afterwards.
void PutCallOnTheLine();

}  // namespace klinkum
