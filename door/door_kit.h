// Everything a door on the kit needs, in one include: the call (start, ask,
// print, time left, end), the colours, the key codes, the error and
// location numbers. Installed as <klinkum/door.h>.
#pragma once

#include "door/ask_input.h"
#include "door/call.h"
#include "door/end_call.h"
#include "dropfiles/caller_record.h"
#include "platform/errors.h"
#include "platform/failure.h"
#include "screen/colours.h"
#include "screen/display.h"
#include "screen/error_trap.h"
