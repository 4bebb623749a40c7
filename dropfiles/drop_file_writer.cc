// The hand-back at the end of the call: the writer of the format that was
// read at start-up.
#include "dropfiles/caller_record.h"
#include "dropfiles/writers.h"
#include "platform/clock.h"
#include "screen/error_trap.h"

void WriteDropFile() {
  switch (Caller.DropFileType) {
    case 1: WritePcboardSys(); break;
    case 2: WriteUsersSys(); break;
    case 3: WriteDoorSys(); break;
    case 4: WriteCallInfo(); break;
    case 5: break;
    case 6: WriteDorInfo(); break;
    case 7: WriteSfDoors(); break;
    case 8: WriteUserInfo(); break;
    case 9: break;  // GTUSER.BBS is not handed back
    case 10: WriteTriBbs(); break;
    case 11: break;  // BBS software does not read DOOR32.SYS back
    default:
      // No drop file was read (the door stopped before start-up read one).
      ShowErrorBanner("Error writing System File!!", false);
      WaitSeconds(4);
      break;
  }
}
