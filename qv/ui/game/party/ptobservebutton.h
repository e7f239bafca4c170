// The observe panel's switch and team buttons.  The switch holds one
// button per team of the game map (child party id + 1), a face made from
// the team's colour and its guild emblem, and the list button (child 0).
#pragma once
#include <stdint.h>

#include "engine/frame/frame.h"

enum : unsigned {
    PT_OBSERVE_SWITCH_MSG_CURRENT = 70,     // param2 uint32_t* party id
    PT_OBSERVE_SWITCH_MSG_SELECT = 71,      // param1 party id
    PT_OBSERVE_SWITCH_NOTIFY_CHOSEN = 6,    // param1 party id
    PT_OBSERVE_SWITCH_NOTIFY_LIST = 7,      // param1 const PtObserveListRecord*
    PT_OBSERVE_SWITCH_CHILD_LIST = 0,
    PT_OBSERVE_BUTTON_MSG_TEAM = 81,        // param1 party id
    PT_OBSERVE_BUTTON_MSG_STATE = 0x7F01,   // param2 PtObserveButtonState* (read by tests)
    PT_OBSERVE_BUTTON_SIZE = 32,
    PT_OBSERVE_BUTTON_ART = 158269,
    PT_OBSERVE_BUTTON_HIGHLIGHT_ART = 152636,
    PT_OBSERVE_NO_COLOR = 7,
};

struct PtObserveListRecord {
    float left, top, right, bottom;
    uint32_t partyId;
};

struct PtObserveButtonState {
    uint32_t colorId;
    unsigned layers;        // of the face's material (0: none)
};

int PtObserveSwitchProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2);
int PtObserveButtonProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2);
