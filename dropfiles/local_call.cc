/*
 * Fills a caller record for the SysOp on a local call, with fixed values and the current clock
 * time as the logon.
 */
#include "dropfiles/caller_record.h"
#include "dropfiles/readers.h"
#include "dropfiles/text_fields.h"
#include "platform/clock.h"

namespace klinkum {

void FillLocalCall(CallerRecord& c) {
  c.UserName = "SysOp";
  c.FirstName = "SysOp";
  c.MinutesLeft = 999;
  c.TimesOn = 1;
  c.ComPort = 1;
  c.NodeNumber = 1;
  c.DisplayOn = true;
  c.LogonTime = TimeText().substr(0, 5);
  c.LogonMinute = FieldMinuteOfDay(c.LogonTime);
  const std::string date = DateText();  // MM-DD-YYYY
  // Drops the dashes and the century: "01-02-1995" becomes "010295".
  c.LastCallDate = date.substr(0, 2) + date.substr(3, 2) + date.substr(8, 2);
  c.BaudRate = "LOCAL";
  c.PortSpeed = "LOCAL";
  c.AnsiOn = true;
  c.ColorOn = true;
}

}  // namespace klinkum
