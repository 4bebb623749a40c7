// Everything a door on the kit needs, in one include: the call (start, ask,
// keys, print, files, boxes, the log, time left, end), the caller record,
// the colours and the error numbers. Installed as <klinkum/door.h>.
#pragma once

#include "door/ask_input.h"
#include "door/call.h"
#include "dropfiles/caller_record.h"
#include "platform/errors.h"
#include "platform/failure.h"
#include "screen/colours.h"
#include "screen/display.h"
