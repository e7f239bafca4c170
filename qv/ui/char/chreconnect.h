// The reconnect dialog, children 9 and 10 of the Game frame: offers to go
// back into the game left by a lost connection.  Button "BtnYes" (text 25)
// raises notification 6, "BtnNo" (text 26) notification 7.
#pragma once
#include <stdint.h>

#include "engine/frame/frame.h"

struct UiReconnectParam {
    uint32_t countdown;             // a countdown runs before the offer ends
    uint32_t textId;
};

enum : unsigned {
    UI_RECONNECT_CHILD_TEXT = 0,
    UI_RECONNECT_CHILD_YES = 1,
    UI_RECONNECT_CHILD_NO = 2,
    UI_RECONNECT_NOTIFY_YES = 6,
    UI_RECONNECT_NOTIFY_NO = 7,
};

int UiReconnectProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2);
