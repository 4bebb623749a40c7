// A call set up as start-up leaves it, for the kit's tests and its fuzzing
// alike (no test framework here). Test code only.
#pragma once

#include <cstdint>
#include <string>

#include "door/time_limits.h"
#include "dropfiles/caller_global.h"
#include "dropfiles/caller_record.h"
#include "platform/clock.h"
#include "platform/serial.h"

namespace klinkum {

/// The fixed texts and a caller with an hour left.
inline void SetUpTestCall(const std::string& bbsName) {
  TheCaller().DoorName = "Klinkum";
  TheCaller().DropFileType = DropFileKind::kGtUser;  // GTUSER.BBS: nothing is handed back
  TheCaller().BbsName = bbsName;
  TheCaller().DisplayOn = true;
  TheCaller().MinutesLeft = 60;
  TheCaller().MinutesLeftNow = 60;
  const int32_t now = SecondsSinceMidnight();
  TheCaller().DoorStartMinute = static_cast<int16_t>(now / 60);
  TheCaller().LogonMinute = TheCaller().DoorStartMinute;
  RestartIdleTime(now);
}

/// A plain remote caller on COM1 with the carrier watch armed.
inline void StartRemoteTestCall(const std::string& bbsName) {
  SetUpTestCall(bbsName);
  TheCaller().BaudRate = "38400";
  TheCaller().LocalMode = false;
  TheCaller().ComPort = 1;
  OpenPort(1);
  SetNoCarrierHandler(CarrierEventHandler);
  EnableNoCarrierEvent(true);
}

}  // namespace klinkum
