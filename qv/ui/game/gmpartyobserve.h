// The observe panel: the party window's content in observer mode, showing
// one observed party.  A switch of team buttons chooses the party; the
// roster of the chosen party sits in a scrolling view below it.
#pragma once
#include <stdint.h>

#include "engine/frame/frame.h"

enum : unsigned {
    PT_OBSERVE_CHILD_SWITCH = 0,
    PT_OBSERVE_CHILD_VIEW = 1,
    PT_OBSERVE_MSG_HEIGHT = 70,         // param2 float* the roster view's height
    PT_OBSERVE_MSG_SELECT = 71,         // param1 party id
    PT_OBSERVE_NOTIFY_SHOWN = 6,        // param1 party id
    PT_OBSERVE_NOTIFY_LIST = 7,         // param1 the switch's record
    PT_OBSERVE_NOTIFY_SPAWN = 8,
};

int PtObserveProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2);
