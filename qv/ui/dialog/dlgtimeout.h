// Time-out box: a message box whose text counts down the seconds left and
// that gives up by itself: at zero it raises notification 9 and destroys
// itself.  The count follows the frame time, so a long frame that skips
// seconds lowers it by as many.  Create parameter: the base text (a coded
// string, copied); the count starts with UiTimeoutStart.
#pragma once
#include <stdint.h>

#include "engine/frame/frame.h"

enum : unsigned {
    UI_TIMEOUT_NOTIFY_EXPIRED = 9,
    UI_TIMEOUT_STR_COUNT = 1416,        // base text (10) and seconds left (1)
};

int UiTimeoutProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2);
// Starts the count of a time-out box at seconds.
void UiTimeoutStart(unsigned frameId, unsigned seconds);
